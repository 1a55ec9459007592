#pragma once

#include "controls/sqlcolouring.h"

#include <QColor>
#include <QPlainTextEdit>
#include <array>

class QMenu;
class QTimer;

// The SQL editor of the table, column, view, trigger and SQL script dialogs: a plain
// text area that colours its SQL a quarter of a second after typing stops, offers the
// Edit items in its contextual menu and inserts dropped text at its selection.
//
// The colours are formats of the text's layout only: a colouring run adds no undo
// step, does not mark the document modified, raises no TextChange and leaves the
// caret and selection alone.
//
// Set-up happens in the constructor; the owner's own set-up (font, first Update)
// follows the construction.
class TextAreaCode : public QPlainTextEdit
{
    Q_OBJECT

public:
    explicit TextAreaCode(QWidget* parent = nullptr);
    ~TextAreaCode() override;

    // The colour table. Fixed: nothing changes it after construction.
    QColor Keywords() const { return userOptionSQLColor[1]; }
    QColor Numbers() const { return userOptionSQLColor[2]; }
    QColor Strings() const { return userOptionSQLColor[3]; }
    QColor Operators() const { return userOptionSQLColor[4]; }
    QColor LineComments() const { return userOptionSQLColor[5]; }
    QColor BlockComments() const { return userOptionSQLColor[5]; }
    // The colour of text no pass claims.
    QColor TextColor() const;

    // The SQL words coloured as keywords, joined with "|".
    const QString& KeywordList() const { return KeywordList_; }

    // Restarts the countdown and asks for a re-colouring of the whole text when it
    // runs out. Owners call it after they replace the text.
    void Update();
    // Replaces the selection with the text, shows the whole text uncoloured until
    // the next run and restarts the countdown.
    void InsertText(const QString& text);
    // Re-colours the whole text when the text changed or Update was called since the
    // last run, or when forced.
    void resetHighlighter(bool forced);

    // The colour the text shows at a position.
    QColor colourAt(int position) const;
    bool updatePending() const { return updateFLAG; }
    bool countdownRunning() const;
    // Colouring runs so far that re-coloured the text.
    int colouringRuns() const { return runs_; }

signals:
    // The text changed (never raised by a colouring run).
    void TextChange();
    // The contextual menu holds the control's items; the owner may add its own.
    void ConstructContextualMenu(QMenu* base, int x, int y);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    void updateDISPLAY();
    void applyColours(const QList<QRgb>& map);
    void clearColours();
    void followEdit(int position, int removed, int added);
    bool acceptsDrop(const QMimeData* data) const;
    void runEditItem(const QString& name);

    std::array<QColor, 6> userOptionSQLColor;
    QString KeywordList_;
    bool updateFLAG = false;
    QTimer* updateTIMER = nullptr;
    // Set while a run writes its formats, whose layout refresh the document reports
    // as a change of its contents.
    bool colouring_ = false;
    int blockCount_ = 1;
    int runs_ = 0;
};
