#pragma once

#include "app/moduleglobal.h"

// The lists the application's open event fills and the schema dialogs read: the
// column types, the default keywords and the line separator of generated SQL.
namespace fixture {

inline void fillSchemaLists()
{
    ModuleGlobal::ArrayFieldTypes.reset();
    for (const char* type : {"INTEGER", "REAL", "TEXT", "BLOB", "-", "VARCHAR(80)", "NVARCHAR(80)",
                             "FLOAT", "DOUBLE", "NUMERIC", "NUMERIC(10,2)", "DATE", "DATETIME",
                             "TIME", "TIMESTAMP", "BOOLEAN"})
        ModuleGlobal::ArrayFieldTypes.append(QString::fromLatin1(type));
    ModuleGlobal::ArrayDefaultCommandos.reset();
    for (const char* keyword : {"CURRENT_TIMESTAMP", "CURRENT_TIME", "CURRENT_DATE"})
        ModuleGlobal::ArrayDefaultCommandos.append(QString::fromLatin1(keyword));
    ModuleGlobal::RecordTrennzeichen = QStringLiteral("\r\n");
}

} // namespace fixture
