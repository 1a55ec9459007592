#include "mainwindow/windowdelvorant.h"

// Placeholders for the schema readers. Opening and creating a file call them in
// their order already; they read nothing yet, so the schema list stays empty and
// the trigger, table, view and relation lists keep what they hold. The schema list
// replaces this file with the real readers.

void WindowDelvorant::DatabaseTriggers() {}

void WindowDelvorant::DatabaseTables() {}

void WindowDelvorant::DatabaseViews() {}

void WindowDelvorant::DatabaseForeignKeys() {}
