#include "mainwindow/menutexts.h"

namespace MenuTexts {

QString vacuumLabel(const QString& databaseName)
{
    return QStringLiteral("Vacuum ") + databaseName + QStringLiteral(" Database...");
}

} // namespace MenuTexts
