#include "platform/dbreport.h"

namespace DBReport {

QString& BrandName()
{
    static QString name = QStringLiteral("DBReport");
    return name;
}

} // namespace DBReport
