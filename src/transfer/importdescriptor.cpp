/*
 * Flattens the import settings into one line of ten fields, each followed by a tab, the last one
 * included.
 */
#include "transfer/importdescriptor.h"

#include "transfer/fielddefinitiontexts.h"

#include <QStringList>

QString ImportDescriptor::text() const
{
    const QString flag1 = QStringLiteral("1");
    // The fields are told apart by position alone, so their order matters; the third and the
    // eighth are 1 whatever the settings. An empty text still takes its place as a bare tab.
    const QStringList fields = {table,
                                encoding,
                                flag1,
                                trim ? flag1 : QStringLiteral("0"),
                                createTable,
                                QString::number(rowCount),
                                header ? flag1 : QStringLiteral("0"),
                                flag1,
                                createRecords ? flag1 : QStringLiteral("0"),
                                FieldDefinitionTexts::includedRowList(includedRows)};
    QString out;
    for (const QString& field : fields)
        out += field + QLatin1Char('\t');
    return out;
}
