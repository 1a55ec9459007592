#include "transfer/importfields.h"

#include "app/helpers.h"
#include "app/textencodings.h"

#include <QHash>
#include <QSet>

namespace ImportFields {

namespace {

// The header's bytes as text. A name outside the encoding list takes the bytes as
// they stand, one character each.
QString decodedHeader(const QByteArray& headerLine, const QString& encodingName)
{
    const TextEncoding encoding = ModuleGlobal::TextencodingGet(encodingName);
    QString text = encoding.isValid() ? encoding.decode(headerLine)
                                      : QString::fromLatin1(headerLine);
    if (text.startsWith(QChar(0xFEFF)))
        text.remove(0, 1);
    return text;
}

} // namespace

QString keyName(const QString& tableFieldText)
{
    return QStringLiteral("ID_") + tableFieldText;
}

QStringList fieldNames(const QByteArray& headerLine, const QString& delimiter,
                       const QString& encodingName, const QString& key)
{
    const QString text = decodedHeader(headerLine, encodingName);
    const QStringList parts = delimiter.isEmpty() ? QStringList{text} : text.split(delimiter);
    QStringList names;
    names.reserve(parts.size());
    // The names taken so far, letter case folded, and per name the counter to try
    // next: a counter below it was taken when it was last tried and names are
    // never given back, so each name and each counter is looked at once.
    QSet<QString> taken;
    taken.reserve(parts.size());
    QHash<QString, int> nextCounter;
    // The key column stands in the same table: a field of its name would make
    // the table impossible to create.
    if (!key.isEmpty())
        taken.insert(key.toCaseFolded());
    for (int i = 0; i < parts.size(); ++i) {
        const QString& part = parts.at(i);
        if (part.isEmpty() && i == parts.size() - 1)
            break;
        QString name = ModuleGlobal::FixFieldnameOrTablename(part);
        // A field called ID is renamed, so it is never taken for the key column
        // that numbers the records.
        if (name.compare(QLatin1String("ID"), Qt::CaseInsensitive) == 0)
            name = QStringLiteral("ID_2");
        else if (name.isEmpty())
            name = QStringLiteral("Field");
        QString candidate = name;
        QString folded = candidate.toCaseFolded();
        if (taken.contains(folded)) {
            const QString base = folded;
            int& counter = nextCounter[base];
            if (counter < 2)
                counter = 2;
            do {
                candidate = name + QLatin1Char('_') + QString::number(counter++);
                folded = candidate.toCaseFolded();
            } while (taken.contains(folded));
        }
        taken.insert(folded);
        names << candidate;
    }
    return names;
}

qsizetype fieldCount(const QByteArray& headerLine, const QString& delimiter,
                     const QString& encodingName)
{
    const QString text = decodedHeader(headerLine, encodingName);
    if (delimiter.isEmpty())
        return text.isEmpty() ? 0 : 1;
    // An empty last part gives no name.
    const bool emptyLast = text.isEmpty() || text.endsWith(delimiter);
    return text.count(delimiter) + 1 - (emptyLast ? 1 : 0);
}

QList<FieldDefinition> proposedRows(const QString& tableFieldText, const QStringList& names)
{
    QList<FieldDefinition> rows;
    FieldDefinition key;
    key.name = keyName(tableFieldText);
    key.type = QStringLiteral("INTEGER");
    key.primaryKey = true;
    rows << key;
    for (const QString& name : names) {
        FieldDefinition row;
        row.name = name;
        row.type = QStringLiteral("TEXT");
        rows << row;
    }
    return rows;
}

} // namespace ImportFields
