#pragma once

#include "app/windowablaufbalken.h"

#include <QEvent>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QStringList>
#include <functional>

// Watches the progress sheet's status line for one run: every new text is
// recorded with the bar's maximum and value, and handed to `onText` when the
// sheet draws it, which happens inside Update before it answers whether Cancel
// was pressed. Create it before the run: it makes the sheet the run will show.
class ProgressWatch : public QObject
{
public:
    explicit ProgressWatch(std::function<void(const QString& text)> onText = {})
        : onText_(std::move(onText)), sheet_(WindowAblaufbalken::instance())
    {
        sheet_->Label1()->installEventFilter(this);
    }

    // "text|maximum|value" per text shown, in order.
    QStringList shown;
    // Called at every drawing of the status line, also when its text is the one
    // drawn before (after onText for a new one).
    std::function<void(const QString& text)> onDraw;

    // Presses the sheet's Cancel button.
    void cancel() const { sheet_->PushButton1()->click(); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Paint && watched == sheet_->Label1()) {
            const QString text = sheet_->Label1()->text();
            if (!text.isEmpty() && text != last_) {
                last_ = text;
                shown << QStringLiteral("%1|%2|%3")
                             .arg(text)
                             .arg(sheet_->ProgressBar1()->maximum())
                             .arg(sheet_->ProgressBar1()->value());
                if (onText_)
                    onText_(text);
            }
            if (onDraw && !text.isEmpty())
                onDraw(text);
        }
        return false;
    }

private:
    std::function<void(const QString&)> onText_;
    QPointer<WindowAblaufbalken> sheet_;
    QString last_;
};
