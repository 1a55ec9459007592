#pragma once

#include "transfer/fielddefinitiontexts.h"

#include <QList>
#include <QStringList>

namespace fixture {

// Field-definition grid rows written as
// "+|name|type|flags|default|source|key|stored|source type": "+" ticked, "-" not;
// flags "p" primary key, "n" not null; then the source column, its key position,
// its stored default and its declared type, which the copy dialog's rows carry.
// Missing fields read as empty.
inline QList<FieldDefinition> fieldRows(const QStringList& specs)
{
    QList<FieldDefinition> rows;
    for (const QString& spec : specs) {
        const QStringList f = spec.split('|');
        FieldDefinition row;
        row.included = f.value(0) == "+";
        row.name = f.value(1);
        row.type = f.value(2);
        row.primaryKey = f.value(3).contains('p');
        row.notNull = f.value(3).contains('n');
        row.defaultValue = f.value(4);
        row.sourceColumn = f.value(5);
        row.keyPosition = f.value(6).toInt();
        row.storedDefault = f.value(7);
        row.sourceType = f.value(8);
        rows << row;
    }
    return rows;
}

} // namespace fixture
