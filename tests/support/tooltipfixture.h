#pragma once

#include <QAbstractItemView>
#include <QApplication>
#include <QHelpEvent>
#include <QTextDocument>
#include <QToolTip>

namespace fixture {

// The tooltip a user resting the mouse on a list cell gets, as plain text with the
// lines it was broken into joined again; empty for none. `tipSize` receives the
// size of the tip's window.
inline QString toolTipOver(QAbstractItemView* view, int row, int column, QSize* tipSize = nullptr)
{
    // QToolTip::hideText lets a tip linger a moment: a shown tip goes at once.
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->inherits("QTipLabel"))
            w->hide();
    QWidget* viewport = view->viewport();
    const QPoint at = view->visualRect(view->model()->index(row, column)).center();
    QHelpEvent help(QEvent::ToolTip, at, viewport->mapToGlobal(at));
    QCoreApplication::sendEvent(viewport, &help);
    if (!QToolTip::isVisible())
        return QString();
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->inherits("QTipLabel") && w->isVisible() && tipSize)
            *tipSize = w->size();
    QTextDocument tip;
    if (Qt::mightBeRichText(QToolTip::text()))
        tip.setHtml(QToolTip::text());
    else
        tip.setPlainText(QToolTip::text());
    return tip.toPlainText().remove(QLatin1Char('\n'));
}

} // namespace fixture
