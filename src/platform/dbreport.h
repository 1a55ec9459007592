#pragma once

#include <QString>

// Settings of the report layer shared by the whole process.
namespace DBReport {

// The name the report designer shows in its title and uses for its own settings
// folder; "DBReport" until the application sets it.
QString& BrandName();

} // namespace DBReport
