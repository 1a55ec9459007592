#include "schema/sqltabpanel.h"

#include "mainwindow/windowdelvorant.h"

#include <QPointer>
#include <QTabWidget>

QTabWidget* makeSqlTabPanel(QWidget* dialog, const QRect& place, const QString& firstTab)
{
    auto* tabs = new QTabWidget(dialog);
    tabs->setObjectName(QStringLiteral("TabPanel1"));
    // The panel's size is known before its pages are added, so the pages are laid
    // out within it at once and their controls can be placed before it is shown.
    tabs->setGeometry(place);
    auto* design = new QWidget;
    design->setObjectName(QStringLiteral("TabPanel1Page0"));
    auto* sql = new QWidget;
    sql->setObjectName(QStringLiteral("TabPanel1Page1"));
    tabs->addTab(design, firstTab);
    tabs->addTab(sql, QStringLiteral("SQL"));
    tabs->setCurrentIndex(0);
    return tabs;
}

void placeOnPage(QWidget* control, const QRect& windowPlace)
{
    const QPoint origin = control->parentWidget()->mapTo(control->window(), QPoint(0, 0));
    control->setGeometry(windowPlace.translated(-origin));
}

TableTexts::QuoteName quoteThrough(WindowDelvorant* window)
{
    QPointer<WindowDelvorant> guarded = window;
    return [guarded](const QString& name) {
        return guarded ? guarded->GetTableWithQuotes(name) : name;
    };
}
