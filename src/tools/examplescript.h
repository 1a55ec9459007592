#pragma once

#include <QString>

// The script the SQL script sheet starts with: four related tables (departments,
// students, tests and marks) with sample rows, a trigger that checks e-mail
// addresses and a view that joins students and departments. Its lines end in CR.
QString ExampleScript();
