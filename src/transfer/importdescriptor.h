#pragma once

#include <QList>
#include <QString>

// What the import dialog hands to the text import run: the table to create, how the
// file is read and which of the dialog's grid rows became columns. The run reads
// the fields by name, so no character typed into a name or a cell can shift them.
struct ImportDescriptor
{
    QString table;            // the table name as typed, without quotes
    QString encoding;         // one of the nine encoding names
    bool trim = true;         // trim values at start and end
    QString createTable;      // the one-line CREATE TABLE statement
    int rowCount = 0;         // the number of grid rows, included or not
    bool header = true;       // the file's first data line is its header
    bool createRecords = true; // insert the lines; off creates the empty table only
    QList<int> includedRows;  // the included grid rows, numbered from 1, in grid order

    // The descriptor as one text: ten fields, each followed by a TAB, fields 3 and 8
    // always "1", the included rows joined by ",".
    QString text() const;
};
