#include "transfer/importdescriptor.h"

#include <QStringList>

QString ImportDescriptor::text() const
{
    QStringList rows;
    for (int row : includedRows)
        rows << QString::number(row);
    const QString flag1 = QStringLiteral("1");
    const QStringList fields = {table,
                                encoding,
                                flag1,
                                trim ? flag1 : QStringLiteral("0"),
                                createTable,
                                QString::number(rowCount),
                                header ? flag1 : QStringLiteral("0"),
                                flag1,
                                createRecords ? flag1 : QStringLiteral("0"),
                                rows.join(QLatin1Char(','))};
    QString out;
    for (const QString& field : fields)
        out += field + QLatin1Char('\t');
    return out;
}
