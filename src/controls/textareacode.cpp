/*
 * Colours SQL through formats set on the layouts of the text blocks. An edit reaches followEdit,
 * which fits the old ranges to the new text, and the textChanged handler, which raises updateFLAG.
 * Key presses and Update start the single-shot countdown; at its end resetHighlighter takes a
 * colour map of the whole text and applyColours turns it into ranges per block. While the formats
 * are written colouring_ is set, so that neither edit handler takes them for an edit. InsertText,
 * which drops use too, clears all colours and restarts the countdown.
 */
#include "controls/textareacode.h"

#include "app/menubar.h"
#include "platform/dialogseam.h"

#include <QAction>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QGuiApplication>
#include <QHash>
#include <QMenu>
#include <QMimeData>
#include <QTextBlock>
#include <QTextLayout>
#include <QTimer>

namespace {

using Ranges = QList<QTextLayout::FormatRange>;

QTextCharFormat colourFormat(QRgb rgb)
{
    static QHash<QRgb, QTextCharFormat> formats;
    auto it = formats.find(rgb);
    if (it == formats.end()) {
        QTextCharFormat f;
        f.setForeground(QColor::fromRgb(rgb));
        it = formats.insert(rgb, f);
    }
    return *it;
}

// Moves a block's colour ranges over an edit inside it: the removed characters lose
// their colour, inserted ones take the colour of the character before them, as typed
// text continues the style it is typed into.
Ranges shiftRanges(const Ranges& ranges, int at, int removed, int added)
{
    Ranges out;
    for (QTextLayout::FormatRange r : ranges) {
        int start = r.start;
        int end = r.start + r.length;
        // Both ends are first moved for the removal; an end inside the removed stretch lands on
        // the edit point. With 4 characters removed at 3, a range from 5 to 9 becomes 3 to 5.
        start = start < at ? start : std::max(at, start - removed);
        end = end <= at ? end : std::max(at, end - removed);
        // Then the insertion: a range that reaches the edit point from the left is stretched, one
        // that starts there is pushed along. Typing 2 characters at 9 turns 5 to 9 into 5 to 11,
        // and 9 to 12 into 11 to 14.
        if (start < at && end >= at)
            end += added;
        else if (start >= at) {
            start += added;
            end += added;
        }
        if (end > start) {
            r.start = start;
            r.length = end - start;
            out.append(r);
        }
    }
    return out;
}

// The parts of a block's colour ranges that lie before a position.
Ranges rangesBefore(const Ranges& ranges, int at)
{
    Ranges out;
    for (QTextLayout::FormatRange r : ranges) {
        if (r.start >= at)
            continue;
        r.length = std::min(r.length, at - r.start);
        out.append(r);
    }
    return out;
}

} // namespace

TextAreaCode::TextAreaCode(QWidget* parent) : QPlainTextEdit(parent)
{
    updateFLAG = false;
    updateTIMER = new QTimer(this);
    updateTIMER->setSingleShot(true);
    updateTIMER->setInterval(250);
    connect(updateTIMER, &QTimer::timeout, this, &TextAreaCode::updateDISPLAY);

    userOptionSQLColor = {QColor(QRgb(0x000000)), QColor(0x9F795B), QColor(0x007700),
                          QColor(0x007700), QColor(0x770000), QColor(0x808080)};
    KeywordList_ = SqlColouring::makeKeywords();

    // Black on white, both scroll bars, Tab moves the focus.
    QPalette pal = palette();
    pal.setColor(QPalette::Text, Qt::black);
    pal.setColor(QPalette::Base, Qt::white);
    setPalette(pal);
    setLineWrapMode(QPlainTextEdit::NoWrap);
    setTabChangesFocus(true);
    setAcceptDrops(true);

    blockCount_ = document()->blockCount();
    connect(document(), &QTextDocument::contentsChange, this, &TextAreaCode::followEdit);
    connect(this, &QPlainTextEdit::textChanged, this, [this] {
        if (colouring_)
            return;
        updateFLAG = true;
        emit TextChange();
    });
}

TextAreaCode::~TextAreaCode() = default;

QColor TextAreaCode::TextColor() const { return palette().color(QPalette::Text); }

bool TextAreaCode::countdownRunning() const { return updateTIMER->isActive(); }

void TextAreaCode::Update()
{
    updateTIMER->start();
    // Raised even when no edit was made; without it the run at the end of the countdown would
    // return at once.
    updateFLAG = true;
}

void TextAreaCode::updateDISPLAY() { resetHighlighter(false); }

void TextAreaCode::keyPressEvent(QKeyEvent* event)
{
    // Every key press puts the run off, cursor keys included. If nothing changed the text,
    // updateFLAG stays down and the timeout does nothing.
    updateTIMER->start();
    QPlainTextEdit::keyPressEvent(event);
}

void TextAreaCode::resetHighlighter(bool forced)
{
    if (!updateFLAG && !forced)
        return;
    updateFLAG = false;
    ++runs_;
    const QString text = toPlainText();
    if (text.isEmpty())
        return;
    SqlColouring::Colours colours;
    colours.text = TextColor();
    colours.keywords = Keywords();
    colours.numbers = Numbers();
    colours.operators = Operators();
    colours.strings = Strings();
    colours.lineComments = LineComments();
    colours.blockComments = BlockComments();
    applyColours(SqlColouring::colourMap(text, colours));
}

void TextAreaCode::applyColours(const QList<QRgb>& map)
{
    const QRgb plain = TextColor().rgb();
    QTextDocument* doc = document();
    int first = -1;
    int last = -1;
    colouring_ = true;
    for (QTextBlock block = doc->begin(); block.isValid(); block = block.next()) {
        // Runs of one colour within the block; the plain text colour needs no format.
        Ranges ranges;
        const int from = block.position();
        // The block's length counts its separator, hence the minus one. A block at 10 with five
        // characters has length 6 and runs from 10 to 15; a lone coloured character at 14 gives a
        // range at 4 of length 1.
        const int to = std::min<int>(from + block.length() - 1, int(map.size()));
        for (int i = from; i < to;) {
            int j = i + 1;
            while (j < to && map.at(j) == map.at(i))
                ++j;
            if (map.at(i) != plain)
                ranges.append({i - from, j - i, colourFormat(map.at(i))});
            i = j;
        }
        QTextLayout* layout = block.layout();
        // Blocks whose ranges are unchanged are left alone, so the refresh spans only the stretch
        // from the first changed block to the last.
        if (layout->formats() != ranges) {
            layout->setFormats(ranges);
            if (first < 0)
                first = from;
            last = from + block.length();
        }
    }
    // The layout of the changed blocks is redone for the new formats.
    if (first >= 0)
        doc->markContentsDirty(first, last - first);
    // Lowered only after the refresh, so that a content change it reports is still ignored.
    colouring_ = false;
}

void TextAreaCode::clearColours()
{
    QList<QRgb> plain(document()->characterCount(), TextColor().rgb());
    applyColours(plain);
}

void TextAreaCode::followEdit(int position, int removed, int added)
{
    if (colouring_)
        return;
    QTextDocument* doc = document();
    const int blocks = doc->blockCount();
    const bool sameBlocks = blocks == blockCount_;
    blockCount_ = blocks;
    QTextBlock block = doc->findBlock(position);
    if (!block.isValid())
        return;
    const int at = position - block.position();
    const QTextBlock endBlock = doc->findBlock(position + added);
    // An equal block count is not enough: two lines replaced by two others keep it, but then the
    // edit ends in another block.
    if (sameBlocks && endBlock == block) {
        block.layout()->setFormats(shiftRanges(block.layout()->formats(), at, removed, added));
        return;
    }
    // An edit across lines: the text after the edit point shows uncoloured until the
    // next run.
    block.layout()->setFormats(rangesBefore(block.layout()->formats(), at));
    // Blocks that hold inserted text lose their ranges. Later blocks keep theirs, because ranges
    // count from the start of their block and move along with it.
    for (QTextBlock b = block.next(); b.isValid() && b.position() <= position + added; b = b.next())
        b.layout()->clearFormats();
}

QColor TextAreaCode::colourAt(int position) const
{
    const QTextBlock block = document()->findBlock(position);
    if (block.isValid()) {
        const int at = position - block.position();
        for (const QTextLayout::FormatRange& r : block.layout()->formats())
            if (at >= r.start && at < r.start + r.length)
                return r.format.foreground().color();
    }
    return TextColor();
}

void TextAreaCode::InsertText(const QString& text)
{
    QTextCursor cursor = textCursor();
    const int start = cursor.selectionStart();
    const int selected = cursor.selectionEnd() - start;
    const int before = document()->characterCount();
    cursor.insertText(text);
    // Counted in the document, not from the size of the text, because a CR LF pair becomes a
    // single separator. With 20 characters, 4 of them selected, inserting 7 leaves 23, and 23 - 20
    // + 4 gives 7.
    const int inserted = document()->characterCount() - before + selected;
    clearColours();
    // A replaced selection becomes the inserted text; a caret stays in front of it.
    QTextCursor after(document());
    after.setPosition(start);
    if (selected > 0)
        after.setPosition(start + inserted, QTextCursor::KeepAnchor);
    setTextCursor(after);
    // The colours are gone even if an empty text was inserted and nothing changed, so the run has
    // to be asked for here.
    Update();
}

// Text only: a dragged file offers its path as text too, but dropping a file inserts
// nothing.
bool TextAreaCode::acceptsDrop(const QMimeData* data) const
{
    if (!data || !data->hasText() || isReadOnly())
        return false;
    const QList<QUrl> urls = data->urls();
    return std::none_of(urls.begin(), urls.end(), [](const QUrl& u) { return u.isLocalFile(); });
}

// Dropped text goes to the selection, not to the drop point, so the drag only needs
// to be accepted or refused.
void TextAreaCode::dragEnterEvent(QDragEnterEvent* event)
{
    if (acceptsDrop(event->mimeData()))
        event->acceptProposedAction();
    else
        event->ignore();
}

void TextAreaCode::dragMoveEvent(QDragMoveEvent* event)
{
    if (acceptsDrop(event->mimeData()))
        event->acceptProposedAction();
    else
        event->ignore();
}

void TextAreaCode::dropEvent(QDropEvent* event)
{
    if (!acceptsDrop(event->mimeData())) {
        event->ignore();
        return;
    }
    InsertText(event->mimeData()->text());
    event->acceptProposedAction();
}

void TextAreaCode::contextMenuEvent(QContextMenuEvent* event)
{
    const bool readOnly = isReadOnly();
    const bool hasText = !document()->isEmpty();
    const bool hasSelection = textCursor().hasSelection();
    const QMimeData* clip = QGuiApplication::clipboard()->mimeData();
    const bool clipboardText = clip && clip->hasText();

    QMenu menu(this);
    // Copies of the menu bar's Edit items, acting on this editor.
    auto addCopy = [&menu](const QString& name, bool enabled) {
        // An item the menu bar does not have is left out. The object name is what runEditItem goes
        // by later; the copies have no connections of their own.
        const QAction* item = MainMenuBar::instance()->action(name);
        if (!item)
            return;
        QAction* copy = menu.addAction(item->text());
        copy->setObjectName(name);
        copy->setShortcut(item->shortcut());
        copy->setEnabled(enabled);
    };
    if (!readOnly)
        addCopy(QStringLiteral("EditCut"), hasSelection);
    addCopy(QStringLiteral("EditCopy"), hasSelection);
    if (!readOnly)
        addCopy(QStringLiteral("EditPaste"), clipboardText);
    addCopy(QStringLiteral("EditClear"), hasText && !readOnly);
    addCopy(QStringLiteral("EditSelectAll"), hasText);

    const QPoint at = viewport()->mapTo(this, event->pos());
    // The menu lives on the stack until this method returns, so a receiver may add items but must
    // not keep the pointer.
    emit ConstructContextualMenu(&menu, at.x(), at.y());

    QAction* chosen = dialogs().popup(&menu, event->globalPos());
    if (chosen && chosen->isEnabled())
        runEditItem(chosen->objectName());
    event->accept();
}

// Names other than these five do nothing, which leaves the items an owner added to that owner.
void TextAreaCode::runEditItem(const QString& name)
{
    if (name == QLatin1String("EditCut"))
        cut();
    else if (name == QLatin1String("EditCopy"))
        copy();
    else if (name == QLatin1String("EditPaste"))
        paste();
    else if (name == QLatin1String("EditClear")) {
        // A text cursor edits the document even when the editor is read-only, so the check has to
        // be made here.
        if (!isReadOnly())
            textCursor().removeSelectedText();
    } else if (name == QLatin1String("EditSelectAll"))
        selectAll();
}
