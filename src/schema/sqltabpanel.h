#pragma once

#include "schema/tabletexts.h"

#include <QRect>
#include <QString>

class QTabWidget;
class QWidget;
class WindowDelvorant;

// The tab panel of the table and column editors: the designer's tab first, then
// "SQL", where the dialog shows the statement it generates.
QTabWidget* makeSqlTabPanel(QWidget* dialog, const QRect& place, const QString& firstTab);

// Puts a control that lies on a tab page at its place given in the dialog's own
// coordinates, as the forms measure them.
void placeOnPage(QWidget* control, const QRect& windowPlace);

// The window's GetTableWithQuotes, for the statements the editors generate; a name
// goes unquoted once the window is gone.
TableTexts::QuoteName quoteThrough(WindowDelvorant* window);
