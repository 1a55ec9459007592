/*
 * Drives a real TextAreaCode through key presses, drops and its context menu, and checks when its
 * text gets coloured. A change marks an update as pending; a key press, a drop or Update() starts
 * a countdown, and a run at its end colours the text if an update is pending. Tests that are not
 * about this delay call resetHighlighter() to colour at once. Menu tests script the answer to the
 * popup before they open it, because the menu is otherwise waited for.
 */
#include "app/menubar.h"
#include "controls/textareacode.h"
#include "support/scripteddialogs.h"

#include <QAction>
#include <QClipboard>
#include <QMenu>
#include <QMimeData>
#include <QTextBlock>
#include <QtTest>

namespace {

const QColor kKeyword(0x9F795B);
const QColor kPlain(QRgb(0x000000));

void showContextMenu(TextAreaCode& editor)
{
    // The event goes to the viewport, which is where a scroll area receives mouse and menu events.
    // sendEvent() returns after the menu was answered, so callers can check results straight away.
    const QPoint pos(5, 5);
    QContextMenuEvent event(QContextMenuEvent::Mouse, pos, editor.viewport()->mapToGlobal(pos));
    QApplication::sendEvent(editor.viewport(), &event);
}

// Sends a drop of the data onto the editor and answers whether it was taken.
bool drop(TextAreaCode& editor, QMimeData* data)
{
    const QPoint pos(20, 5);
    // A drop must follow a drag enter, as in a real drag, and both have to be accepted to count as
    // taken. The mime data stays with the caller.
    QDragEnterEvent enter(pos, Qt::CopyAction | Qt::MoveAction, data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(editor.viewport(), &enter);
    QDropEvent dropEvent(QPointF(pos), Qt::CopyAction | Qt::MoveAction, data, Qt::LeftButton,
                         Qt::NoModifier);
    QApplication::sendEvent(editor.viewport(), &dropEvent);
    return enter.isAccepted() && dropEvent.isAccepted();
}

// Marks disabled items with " (off)", so one list comparison covers presence, order and state. A
// separator would show up as an empty name.
QStringList itemNames(QMenu* menu)
{
    QStringList names;
    for (QAction* a : menu->actions())
        names << a->objectName() + (a->isEnabled() ? "" : " (off)");
    return names;
}

bool wholeTextPlain(const TextAreaCode& editor)
{
    // Answers true for an empty text.
    for (int i = 0; i < editor.toPlainText().size(); ++i)
        if (editor.colourAt(i) != kPlain)
            return false;
    return true;
}

} // namespace

class TestTextAreaCode : public QObject
{
    Q_OBJECT

private slots:
    // Creates the menu bar before the tests run, because the context menu's items are copies of
    // its actions.
    void initTestCase() { MainMenuBar::instance(); }

    void typingColoursOnceAfterThePause()
    {
        TextAreaCode editor;
        editor.show();
        QTest::keyClicks(&editor, "select");
        // No event loop has run since the last key, so the countdown cannot have ended and the
        // text must still be plain.
        QVERIFY(editor.countdownRunning());
        QVERIFY(editor.updatePending());
        QCOMPARE(editor.colourAt(0), kPlain);
        QCOMPARE(editor.colouringRuns(), 0);
        // QTRY_COMPARE keeps the event loop running until the countdown ends, where a plain
        // comparison would fail.
        QTRY_COMPARE(editor.colourAt(0), kKeyword);
        QCOMPARE(editor.colourAt(5), kKeyword);
        // Six keys led to a single run: typing puts the run off instead of queuing one per key.
        QCOMPARE(editor.colouringRuns(), 1);
        QVERIFY(!editor.updatePending());

        // A key that changes nothing restarts the countdown, whose end colours nothing.
        QTest::keyClick(&editor, Qt::Key_Left);
        QVERIFY(editor.countdownRunning());
        QTRY_VERIFY(!editor.countdownRunning());
        QCOMPARE(editor.colouringRuns(), 1);

        // Update on an unchanged text colours it again.
        editor.Update();
        QVERIFY(editor.updatePending());
        QTRY_COMPARE(editor.colouringRuns(), 2);
    }

    void changeWithoutKeyWaitsForTheNextCountdown()
    {
        TextAreaCode editor;
        QSignalSpy changes(&editor, &TextAreaCode::TextChange);
        editor.setPlainText("select x");
        // Text set by the program is announced once and becomes pending, but starts no countdown
        // of its own.
        QCOMPARE(changes.count(), 1);
        QVERIFY(editor.updatePending());
        QVERIFY(!editor.countdownRunning());
        // Gives a countdown started by mistake time to end, which would show as a run.
        QTest::qWait(300);
        QCOMPARE(editor.colouringRuns(), 0);
        editor.Update();
        QTRY_COMPARE(editor.colourAt(0), kKeyword);
    }

    void runLeavesUndoModifiedAndSelectionAlone()
    {
        TextAreaCode editor;
        QTest::keyClicks(&editor, "select 'a' from t -- x");
        // Cleared after typing, so a run that counted as an edit would set it again.
        editor.document()->setModified(false);
        const int undoSteps = editor.document()->availableUndoSteps();
        QTextCursor sel = editor.textCursor();
        sel.setPosition(2);
        sel.setPosition(9, QTextCursor::KeepAnchor);
        editor.setTextCursor(sel);
        // Attached after the typing, so it would catch just the signals caused by the run.
        QSignalSpy changes(&editor, &TextAreaCode::TextChange);

        // The typing left an update pending, and with one pending the call colours at once even
        // with false.
        editor.resetHighlighter(false);

        QCOMPARE(editor.colouringRuns(), 1);
        QCOMPARE(editor.colourAt(0), kKeyword);
        // Index 8 is the letter between the quotes (7 to 9) and 20 is the space after the two
        // hyphens (18 and 19).
        QCOMPARE(editor.colourAt(8), QColor(0x007700));
        QCOMPARE(editor.colourAt(20), QColor(0x808080));
        QCOMPARE(changes.count(), 0);
        QVERIFY(!editor.updatePending());
        QVERIFY(!editor.document()->isModified());
        QCOMPARE(editor.document()->availableUndoSteps(), undoSteps);
        QCOMPARE(editor.textCursor().anchor(), 2);
        QCOMPARE(editor.textCursor().position(), 9);

        // Undoing the typing leaves no colouring behind in the undo history.
        editor.undo();
        QCOMPARE(editor.toPlainText(), QString());
    }

    void typedTextKeepsTheColourAroundIt()
    {
        TextAreaCode editor;
        editor.setPlainText("x select y\nfrom");
        editor.resetHighlighter(true);
        QTextCursor c = editor.textCursor();
        c.setPosition(0);
        editor.setTextCursor(c);
        // Two characters in front shift the keyword from 2 to 7 on to 4 to 9, and the second line
        // from 11 to 13. No run happens in between, so the colours seen are the old ones carried
        // along.
        QTest::keyClicks(&editor, "ab");
        // The keyword moved with the text; the second line is untouched.
        QCOMPARE(editor.colourAt(3), kPlain);
        QCOMPARE(editor.colourAt(4), kKeyword);
        QCOMPARE(editor.colourAt(9), kKeyword);
        QCOMPARE(editor.colourAt(10), kPlain);
        QCOMPARE(editor.colourAt(13), kKeyword);
        QCOMPARE(editor.colourAt(16), kKeyword);
    }

    void contextMenu_data()
    {
        QTest::addColumn<bool>("readOnly");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("select");
        QTest::addColumn<bool>("clipboardText");
        QTest::addColumn<QStringList>("items");
        // Paste depends on the clipboard alone, Select All on there being text, and Cut, Copy and
        // Clear on a selection.
        QTest::newRow("editable, empty, clipboard text")
            << false << "" << false << true
            << QStringList{"EditCut (off)", "EditCopy (off)", "EditPaste", "EditClear (off)",
                           "EditSelectAll (off)"};
        QTest::newRow("editable, empty, clipboard empty")
            << false << "" << false << false
            << QStringList{"EditCut (off)", "EditCopy (off)", "EditPaste (off)", "EditClear (off)",
                           "EditSelectAll (off)"};
        QTest::newRow("editable with selection")
            << false << "select 1" << true << false
            << QStringList{"EditCut", "EditCopy", "EditPaste (off)", "EditClear", "EditSelectAll"};
        // Read-only drops Cut and Paste from the menu altogether, but keeps Clear as a disabled
        // item, even with a selection.
        QTest::newRow("read-only with selection")
            << true << "select 1" << true << true
            << QStringList{"EditCopy", "EditClear (off)", "EditSelectAll"};
        QTest::newRow("read-only, no selection")
            << true << "select 1" << false << true
            << QStringList{"EditCopy (off)", "EditClear (off)", "EditSelectAll"};
    }
    void contextMenu()
    {
        QFETCH(bool, readOnly);
        QFETCH(QString, text);
        QFETCH(bool, select);
        QFETCH(bool, clipboardText);
        QFETCH(QStringList, items);

        // Set on every row, since the clipboard is shared and would otherwise carry over from the
        // row before.
        if (clipboardText)
            QGuiApplication::clipboard()->setText("from");
        else
            QGuiApplication::clipboard()->clear();
        TextAreaCode editor;
        editor.setPlainText(text);
        editor.setReadOnly(readOnly);
        if (select)
            editor.selectAll();
        QStringList offered;
        QStringList texts;
        bool ownerAsked = false;
        // The owner is asked once the standard items are in the menu, so it can add to or change
        // the complete list.
        connect(&editor, &TextAreaCode::ConstructContextualMenu, this,
                [&](QMenu* menu, int, int) { ownerAsked = menu->actions().size() == items.size(); });
        ScopedDialogs seam;
        // Runs in place of the popup and records what was offered. Returning null chooses nothing,
        // so the text stays as it was.
        seam->answerPopup([&](QMenu* menu) {
            offered = itemNames(menu);
            for (QAction* a : menu->actions())
                texts << a->text() + "|" + a->shortcut().toString();
            return nullptr;
        });
        showContextMenu(editor);
        QVERIFY(seam->unexpected.isEmpty());
        QVERIFY(ownerAsked);
        QCOMPARE(offered, items);
        // The copies keep the menu bar items' texts and shortcuts.
        const QAction* copy = MainMenuBar::instance()->action("EditCopy");
        QVERIFY(texts.contains(copy->text() + "|" + copy->shortcut().toString()));
    }

    void chosenItemsActOnTheEditor()
    {
        // The steps build on each other: each choice works on the text and caret left by the one
        // before.
        QGuiApplication::clipboard()->setText(" from t");
        TextAreaCode editor;
        editor.setPlainText("select x");
        QTextCursor c = editor.textCursor();
        c.setPosition(7);
        c.setPosition(8, QTextCursor::KeepAnchor);
        editor.setTextCursor(c);
        ScopedDialogs seam;
        // Captures the name by value because the inner function runs later, when the menu is
        // opened.
        auto choose = [](const QString& name) {
            return [name](QMenu* menu) { return menu->findChild<QAction*>(name); };
        };
        seam->answerPopup(choose("EditClear"));
        showContextMenu(editor);
        QCOMPARE(editor.toPlainText(), QStringLiteral("select "));
        seam->answerPopup(choose("EditPaste"));
        showContextMenu(editor);
        // Two spaces: one is left from "select " and the other starts the pasted text.
        QCOMPARE(editor.toPlainText(), QStringLiteral("select  from t"));
        seam->answerPopup(choose("EditSelectAll"));
        showContextMenu(editor);
        QCOMPARE(editor.textCursor().selectedText(), editor.toPlainText());
        seam->answerPopup(choose("EditCut"));
        showContextMenu(editor);
        QCOMPARE(editor.toPlainText(), QString());
        // Cut must have replaced the text that the test put on the clipboard at the start.
        QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("select  from t"));
        QVERIFY(seam->unexpected.isEmpty());
    }

    void droppedText_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("selStart");
        QTest::addColumn<int>("selEnd");
        QTest::addColumn<QString>("dropped");
        QTest::addColumn<QString>("result");
        QTest::addColumn<int>("anchor");
        QTest::addColumn<int>("position");
        // A drop at the caret leaves the caret in front of the new text, at 7, with nothing
        // selected.
        QTest::newRow("at the caret") << "select from t" << 7 << 7 << "x " << "select x from t" << 7 << 7;
        QTest::newRow("into an empty text") << "" << 0 << 0 << "select" << "select" << 0 << 0;
        // A drop onto a selection replaces it and selects the new text: 8 characters put in at 7
        // give 7 to 15.
        QTest::newRow("over a selection") << "select a, b from t" << 7 << 11 << "count(*)"
                                          << "select count(*) from t" << 7 << 15;
        QTest::newRow("longer selection than text") << "select abcdef from t" << 7 << 13 << "x"
                                                    << "select x from t" << 7 << 8;
    }
    void droppedText()
    {
        QFETCH(QString, text);
        QFETCH(int, selStart);
        QFETCH(int, selEnd);
        QFETCH(QString, dropped);
        QFETCH(QString, result);
        QFETCH(int, anchor);
        QFETCH(int, position);

        TextAreaCode editor;
        editor.setPlainText(text);
        // Coloured first, so that the black text found after the drop is the drop's doing.
        editor.resetHighlighter(true);
        QTextCursor c = editor.textCursor();
        c.setPosition(selStart);
        c.setPosition(selEnd, QTextCursor::KeepAnchor);
        editor.setTextCursor(c);
        QMimeData data;
        data.setText(dropped);
        QVERIFY(drop(editor, &data));
        QCOMPARE(editor.toPlainText(), result);
        QCOMPARE(editor.textCursor().anchor(), anchor);
        QCOMPARE(editor.textCursor().position(), position);
        // Black until the next run, which the drop has asked for.
        QVERIFY(wholeTextPlain(editor));
        QVERIFY(editor.countdownRunning());
        // The result begins with "select" in all rows, so its first character shows that the run
        // came.
        QTRY_COMPARE(editor.colourAt(0), kKeyword);
    }

    void refusedDrops()
    {
        TextAreaCode editor;
        editor.setPlainText("select 1");
        // Qt can hand out a file's URL as text, so a check for text alone would let this one in.
        QMimeData file;
        file.setUrls({QUrl::fromLocalFile("/tmp/some.sql")});
        QVERIFY(!drop(editor, &file));
        QMimeData picture;
        picture.setImageData(QImage(4, 4, QImage::Format_RGB32));
        QVERIFY(!drop(editor, &picture));
        QCOMPARE(editor.toPlainText(), QStringLiteral("select 1"));

        // From here on the data is acceptable and the read-only state is the reason to refuse.
        editor.setReadOnly(true);
        QMimeData text;
        text.setText("drop table t");
        QVERIFY(!drop(editor, &text));
        QCOMPARE(editor.toPlainText(), QStringLiteral("select 1"));
        // A refused drop must not ask for a run either.
        QVERIFY(!editor.countdownRunning());
    }

    void fixedColours()
    {
        TextAreaCode editor;
        QCOMPARE(editor.Keywords(), kKeyword);
        QCOMPARE(editor.Numbers(), QColor(0x007700));
        QCOMPARE(editor.Strings(), QColor(0x007700));
        QCOMPARE(editor.Operators(), QColor(0x770000));
        QCOMPARE(editor.LineComments(), QColor(0x808080));
        QCOMPARE(editor.BlockComments(), QColor(0x808080));
        // 187 separators stand for 188 words, the count that the SQL colouring test expects.
        QCOMPARE(editor.KeywordList().count(u'|'), 187);
    }
};

QTEST_MAIN(TestTextAreaCode)
#include "tst_textareacode.moc"
