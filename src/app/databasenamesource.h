#pragma once

#include <QString>

// Anything that can name the database a failure happened on: the main window
// answers its database file's name.
class DatabaseNameSource
{
public:
    virtual ~DatabaseNameSource() = default;
    virtual QString GetDatabaseName() const = 0;
};
