#pragma once

#include <QPlainTextEdit>

// The plain multi-line text area of the bulk-change dialog's value field. Qt's text
// edit makes no automatic quote, dash or text substitutions, so quotes, hyphens and
// abbreviations stay exactly as typed without anything to switch off.
class TextAreaNormal : public QPlainTextEdit
{
    Q_OBJECT

public:
    explicit TextAreaNormal(QWidget* parent = nullptr);
};
