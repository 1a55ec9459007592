#include "app/app.h"
#include "app/drawing.h"
#include "app/moduleglobal.h"
#include "app/preferences.h"
#include "controls/customtabpaneltabs.h"
#include "controls/mysearchcontrol.h"
#include "mainwindow/schemalistbox.h"
#include "mainwindow/windowdelvorant.h"
#include "relations/relationrows.h"
#include "relations/windowrelationeditor.h"
#include "support/databasefixture.h"
#include "support/gridfixture.h"

#include <QComboBox>
#include <QGlyphRun>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QPushButton>
#include <QRawFont>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTextLayout>
#include <QtTest>

using namespace fixture;

namespace {

const QString kMarker = QString::fromUtf8("\xF0\x9F\x94\x91 ");

// Customers with a field called "None", orders referring to them by a foreign key
// and holding a field whose name has a TAB, and tags whose key is not the first
// column.
const char* kFixture =
    "CREATE TABLE Customers (id INTEGER PRIMARY KEY, name TEXT, \"None\" TEXT);"
    "CREATE TABLE orders (id INTEGER PRIMARY KEY, CustomerID INTEGER REFERENCES Customers(id),"
    "  \"x\ty\" TEXT);"
    "CREATE TABLE tags (label TEXT, code TEXT PRIMARY KEY);";

const QString kForeignKey = "\torders\tCustomerID\t\tCustomers\tid\t";
const QString kStored = "shop.sqlite\ttags\tcode\t\tCustomers\tname\t";
const QString kOther = "other.db\ta\tb\t\tc\td\t";

// Runs the test's checks and clicks on the open editor, then answers the result
// the sheet closed with (Rejected while it is still open).
std::function<int(QDialog*)> answer(std::function<void(WindowRelationEditor*)> checks)
{
    return [checks](QDialog* d) {
        auto* e = qobject_cast<WindowRelationEditor*>(d);
        if (!e) {
            QTest::qFail("not the relation editor", __FILE__, __LINE__);
            return int(QDialog::Rejected);
        }
        checks(e);
        return d->result();
    };
}

QStringList items(const QComboBox* popup)
{
    QStringList out;
    for (int i = 0; i < popup->count(); ++i)
        out << popup->itemText(i);
    return out;
}

// The last row of the pick list with that text ("None" the field, not the choice).
void choose(QComboBox* popup, const QString& text)
{
    for (int i = popup->count() - 1; i >= 0; --i)
        if (popup->itemText(i) == text) {
            popup->setCurrentIndex(i);
            return;
        }
    QFAIL(qPrintable("no row " + text));
}

QStringList rowTexts(const QTableWidget* list)
{
    QStringList out;
    for (int r = 0; r < list->rowCount(); ++r) {
        QStringList cells;
        for (int c = 0; c < 7; ++c)
            cells << list->item(r, c)->text();
        out << cells.join('|');
    }
    return out;
}

// The font families of the glyph runs that draw U+1F511 in the text laid out in
// that font, each with the glyph's index in it: 0 is the font's missing-glyph box.
QStringList keyGlyphs(const QString& text, const QFont& font)
{
    QTextLayout layout(text, font);
    layout.beginLayout();
    layout.createLine();
    layout.endLayout();
    const int key = text.indexOf(QString::fromUcs4(U"\U0001F511", 1));
    QStringList out;
    for (const QGlyphRun& run : layout.glyphRuns(key, 2)) {
        const QRawFont raw = run.rawFont();
        const QList<quint32> glyph = raw.glyphIndexesForString(text.mid(key, 2));
        out << raw.familyName() + ":" + QString::number(glyph.value(0))
                   + (raw.supportsCharacter(0x1F511u) ? "" : " (not in font)");
    }
    return out;
}

} // namespace

// The relation editor, opened from the main window's "Foreign Keys..." button and
// answered through the dialog seam; results are read from the window, the stored
// relations and the preferences file.
class TestRelationEditor : public QObject
{
    Q_OBJECT

    QTemporaryDir dir_;
    QString file_;

    QString prefFile() const
    {
        return dir_.filePath("data/com.quimbrel.sqlitedelvorant/SQlite Delvorant.pref");
    }

    // A window on the fixture with the Customers schema row selected.
    static void openOn(WindowDelvorant& w, const QString& file)
    {
        QVERIFY(w.DatabaseOpen(file));
        w.schemaList()->setListIndex(rowNamed(w.schemaList(), "Customers"));
        QCOMPARE(w.CurrentTable, QString("Customers"));
    }

private slots:
    void initTestCase()
    {
        QVERIFY(dir_.isValid());
        qputenv("XDG_DATA_HOME", dir_.filePath("data").toUtf8());
        qputenv("XDG_RUNTIME_DIR", dir_.path().toUtf8());
        file_ = dir_.filePath("shop.sqlite");
        QVERIFY(makeDatabase(file_, QString(), kFixture));
    }

    void init() { ModuleGlobal::ArrayGlobaleRelationen = {QString(), kStored, kOther}; }

    void keyLikeNames_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("keyLike");
        for (const char* n : {"id", "ID", "KundenId", "Paid", "Valid", "fluid", "GUID", "RowID_old",
                              "Sequenznummer"})
            QTest::newRow(n) << n << true;
        for (const char* n : {"identity", "Width", "Name", "i"})
            QTest::newRow(n) << n << false;
    }
    void keyLikeNames()
    {
        QFETCH(QString, name);
        QFETCH(bool, keyLike);
        QCOMPARE(RelationRows::shownFieldName(name), keyLike ? kMarker + name : name);
        QCOMPARE(RelationRows::withoutKeyMarker(RelationRows::shownFieldName(name)), name);
    }

    // The key marker is drawn with a real glyph, found by font fallback, in the
    // fonts of the pick lists (Arial) and of the query builder's condition list
    // (the application's font); the missing-glyph box would hide it.
    void keyMarkerHasAGlyph_data()
    {
        QTest::addColumn<QFont>("font");
        QTest::newRow("Arial") << ModuleGlobal::ArialFont();
        QTest::newRow("Arial 10") << ModuleGlobal::ArialFont(10);
        QTest::newRow("application font") << QApplication::font();
    }
    void keyMarkerHasAGlyph()
    {
        QFETCH(QFont, font);
        const QStringList glyphs = keyGlyphs(RelationRows::shownFieldName("kundenid"), font);
        QCOMPARE(glyphs.size(), 1);
        QVERIFY2(!glyphs.first().endsWith(":0") && !glyphs.first().endsWith("(not in font)"),
                 qPrintable(glyphs.first()));
    }

    void rowsAndRecords_data()
    {
        QTest::addColumn<QString>("record");
        QTest::addColumn<QString>("cells");
        QTest::addColumn<QString>("owner");
        QTest::addColumn<QString>("back");
        QTest::newRow("foreign key") << kForeignKey << "orders|CustomerID||=|Customers|id|" << ""
                                     << kForeignKey;
        QTest::newRow("two fields") << "shop.sqlite\ta\tb\tc\td\te\tf" << "a|b|c|=|d|e|f"
                                    << "shop.sqlite" << "shop.sqlite\ta\tb\tc\td\te\tf";
        QTest::newRow("missing fields") << "x.db\ta\tb" << "a|b||=|||" << "x.db" << "x.db\ta\tb\t\t\t\t";
    }
    void rowsAndRecords()
    {
        QFETCH(QString, record);
        QFETCH(QString, cells);
        QFETCH(QString, owner);
        QFETCH(QString, back);
        const RelationRows::Row row = RelationRows::rowFromRecord(record);
        QCOMPARE(QStringList(row.cells.begin(), row.cells.end()).join('|'), cells);
        QCOMPARE(row.owner, owner);
        QCOMPARE(RelationRows::recordFromRow(row), back);
        QCOMPARE(back.count('\t'), 6);
        QVERIFY(!RelationRows::fitsRecord("a\tb") && !RelationRows::fitsRecord("a\nb")
                && !RelationRows::fitsRecord("a\rb") && RelationRows::fitsRecord("a b"));
    }

    // Both sides choose the table whatever its case; the list shows the window's
    // relations, foreign keys first.
    void opensOnTheWindowsLists()
    {
        ScopedDialogs seam;
        App app;
        WindowDelvorant w;
        QVERIFY(w.DatabaseOpen(file_));
        bool seen = false;
        seam->answerDialog(answer([&](WindowRelationEditor* e) {
            const QStringList tables{"Customers", "orders", "tags"};
            QCOMPARE(items(e->PopupMenuSourceTable()), tables);
            QCOMPARE(items(e->PopupMenuRelationTable()), tables);
            QCOMPARE(e->PopupMenuSourceTable()->currentText(), QString("Customers"));
            QCOMPARE(e->PopupMenuRelationTable()->currentText(), QString("Customers"));
            const QStringList fields{kMarker + "id", "name", "None"};
            QCOMPARE(items(e->PopupMenuSourceField1()), fields);
            QCOMPARE(items(e->PopupMenuRelationField2()), QStringList({"None", "-"}) + fields);
            QCOMPARE(e->PopupMenuSourceField1()->currentIndex(), 0);
            QCOMPARE(e->PopupMenuRelationField2()->currentIndex(), 0);
            e->PopupMenuRelationTable()->setCurrentText("orders");
            QCOMPARE(items(e->PopupMenuRelationField1()), QStringList({kMarker + "id", kMarker + "CustomerID", "x\ty"}));
            QCOMPARE(items(e->PopupMenuSourceField1()), fields);
            QCOMPARE(rowTexts(e->ListboxRelations()),
                     QStringList({"orders|CustomerID||=|Customers|id|", "tags|code||=|Customers|name|"}));
            QCOMPARE(e->owner(0), QString());
            QCOMPARE(e->owner(1), QString("shop.sqlite"));
            e->PushButton4()->click();
            seen = true;
        }));
        WindowRelationEditor::ShowMe(&w, "customers");
        QVERIFY(seen);
        QCOMPARE(seam->callsOf("dialog").size(), 1);
        QVERIFY(seam->callsOf("dialog").first().modalToWindow);
        QCOMPARE(seam->openedUrls.size(), 1);
        QVERIFY(seam->openedUrls.first().toString().endsWith("/lang_createtable.html"));
        QCOMPARE(seam->beeps, 0);
    }

    // "+" builds user rows from the pick lists, "-" removes them, OK stores them
    // with the file's name; the tabs follow and a restart reads them back.
    void okStoresAndARestartKeepsThem()
    {
        const QString added1 = "shop.sqlite\torders\tCustomerID\t\tCustomers\tid\tNone";
        const QString added2 = "shop.sqlite\tCustomers\tname\t\ttags\tlabel\t";
        {
            ScopedDialogs seam;
            App app;
            app.Event_Open();
            ModuleGlobal::ArrayGlobaleRelationen = {QString(), kStored, kOther};
            WindowDelvorant w;
            openOn(w, file_);
            QCOMPARE(tabCaptions(w), QStringList({"orders", "tags"}));

            seam->answerDialog(answer([&](WindowRelationEditor* e) {
                QTableWidget* list = e->ListboxRelations();
                // A foreign-key row stays, with a beep; the stored row goes.
                list->selectRow(0);
                e->BevelButtonDeleteRecord()->click();
                QCOMPARE(seam->beeps, 1);
                list->selectRow(1);
                e->BevelButtonDeleteRecord()->click();
                QCOMPARE(list->rowCount(), 1);

                choose(e->PopupMenuSourceTable(), "orders");
                choose(e->PopupMenuSourceField1(), kMarker + "CustomerID");
                choose(e->PopupMenuRelationTable(), "Customers");
                choose(e->PopupMenuRelationField1(), kMarker + "id");
                choose(e->PopupMenuRelationField2(), "None"); // the field of that name
                e->BevelButtonNewRecord()->click();
                QCOMPARE(list->currentRow(), 1);

                choose(e->PopupMenuSourceTable(), "Customers");
                choose(e->PopupMenuSourceField1(), "name");
                choose(e->PopupMenuRelationTable(), "tags");
                choose(e->PopupMenuRelationField1(), "label");
                e->BevelButtonNewRecord()->click();
                QCOMPARE(rowTexts(list),
                         QStringList({"orders|CustomerID||=|Customers|id|", "orders|CustomerID||=|Customers|id|None",
                                      "Customers|name||=|tags|label|"}));
                e->PushButton1()->click();
            }));
            w.BevelButtonEditLinks()->click();
            QCOMPARE(seam->pendingAnswers(), 0);
            QCOMPARE(ModuleGlobal::ArrayGlobaleRelationen, QStringList({"", kOther, added1, added2}));
            QCOMPARE(w.ArrayRelationen.entries(), QStringList({kForeignKey, added1, added2}));
            // The grid was loaded again: the tabs follow the new relations.
            QCOMPARE(tabCaptions(w), QStringList({"orders", "tags"}));
            w.schemaList()->setListIndex(rowNamed(w.schemaList(), "tags"));
            QCOMPARE(tabCaptions(w), QStringList({"Customers"}));
            w.close();
            app.Event_Close();
            QVERIFY(seam->callsOf("message").isEmpty());
        }
        QFile pref(prefFile());
        QVERIFY(pref.open(QIODevice::ReadOnly));
        const QJsonObject stored = QJsonDocument::fromJson(pref.readAll()).object();
        QCOMPARE(stored.value("Relationen").toString(), QStringList({"", kOther, added1, added2}).join('\r'));

        ScopedDialogs seam;
        App app;
        app.Event_Open();
        WindowDelvorant w;
        openOn(w, file_);
        QCOMPARE(w.ArrayRelationen.entries(), QStringList({kForeignKey, added1, added2}));
        QCOMPARE(tabCaptions(w), QStringList({"orders", "tags"}));
        QDir().remove(prefFile());
    }

    // Two windows on one file, each with its own editor: OK stores only what was
    // added and removed in that editor, applied to the stored relations as they
    // are at OK, whichever window opened first, also with both editors open at
    // once; the window whose editor closed last lists the file's stored
    // relations as they are then.
    void twoWindowsOnOneFile_data()
    {
        QTest::addColumn<QString>("first");  // the window whose editor opens first
        QTest::addColumn<QString>("change1"); // what is done in that editor
        QTest::addColumn<QString>("change2"); // and in the other window's editor
        QTest::addColumn<bool>("together");   // the second editor opens and closes inside the first
        QTest::addColumn<QStringList>("stored");
        const QString added1 = "shop.sqlite\ttags\tlabel\t\tCustomers\tname\t";
        const QString added2 = "shop.sqlite\torders\tCustomerID\t\ttags\tcode\t";
        QTest::newRow("A adds, then B keeps")
            << "A" << "add1" << "none" << false << QStringList{"", kStored, kOther, added1};
        QTest::newRow("B adds, then A keeps")
            << "B" << "add1" << "none" << false << QStringList{"", kStored, kOther, added1};
        QTest::newRow("A removes, then B keeps")
            << "A" << "remove" << "none" << false << QStringList{"", kOther};
        QTest::newRow("B removes, then A keeps")
            << "B" << "remove" << "none" << false << QStringList{"", kOther};
        QTest::newRow("B adds, then A adds")
            << "B" << "add1" << "add2" << false << QStringList{"", kStored, kOther, added1, added2};
        QTest::newRow("open together: B adds, A keeps")
            << "A" << "none" << "add1" << true << QStringList{"", kStored, kOther, added1};
        QTest::newRow("open together: A adds, B removes")
            << "B" << "remove" << "add1" << true << QStringList{"", kOther, added1};
        QTest::newRow("open together: B adds, A adds")
            << "A" << "add2" << "add1" << true << QStringList{"", kStored, kOther, added1, added2};
        QTest::newRow("open together: both remove the same")
            << "A" << "remove" << "remove" << true << QStringList{"", kOther};
    }
    void twoWindowsOnOneFile()
    {
        QFETCH(QString, first);
        QFETCH(QString, change1);
        QFETCH(QString, change2);
        QFETCH(bool, together);
        QFETCH(QStringList, stored);
        ScopedDialogs seam;
        App app;
        WindowDelvorant a;
        openOn(a, file_);
        WindowDelvorant b;
        openOn(b, file_);
        WindowDelvorant& w1 = first == "A" ? a : b;
        WindowDelvorant& w2 = first == "A" ? b : a;
        const auto change = [](WindowRelationEditor* e, const QString& what) {
            QTableWidget* list = e->ListboxRelations();
            if (what == "remove") {
                const int row = int(rowTexts(list).indexOf("tags|code||=|Customers|name|"));
                QVERIFY(row >= 0);
                list->selectRow(row);
                e->BevelButtonDeleteRecord()->click();
            } else if (what != "none") {
                const bool one = what == "add1";
                choose(e->PopupMenuSourceTable(), one ? "tags" : "orders");
                choose(e->PopupMenuSourceField1(), one ? "label" : kMarker + "CustomerID");
                choose(e->PopupMenuRelationTable(), one ? "Customers" : "tags");
                choose(e->PopupMenuRelationField1(), one ? "name" : "code");
                e->BevelButtonNewRecord()->click();
            }
        };
        const auto second = [&] {
            seam->answerDialog(answer([&](WindowRelationEditor* e) {
                change(e, change2);
                e->PushButton1()->click();
            }));
            w2.BevelButtonEditLinks()->click();
        };
        seam->answerDialog(answer([&](WindowRelationEditor* e) {
            if (together)
                second();
            change(e, change1);
            e->PushButton1()->click();
        }));
        w1.BevelButtonEditLinks()->click();
        if (!together)
            second();
        QCOMPARE(seam->pendingAnswers(), 0);
        QVERIFY(seam->unexpected.isEmpty());
        QCOMPARE(ModuleGlobal::ArrayGlobaleRelationen, stored);
        WindowDelvorant& last = together ? w1 : w2;
        QStringList own{kForeignKey};
        for (const QString& record : std::as_const(stored))
            if (record.startsWith("shop.sqlite\t"))
                own << record;
        QCOMPARE(last.ArrayRelationen.entries(), own);
    }

    // A stored record with fewer fields than a row has stays as it was stored
    // through an OK that leaves it alone, and goes when its row is removed.
    void shortRecordAsStored()
    {
        const QString shortRecord = "shop.sqlite\ttags\tcode";
        ScopedDialogs seam;
        App app;
        ModuleGlobal::ArrayGlobaleRelationen = {QString(), shortRecord, kOther};
        WindowDelvorant w;
        openOn(w, file_);
        for (const bool remove : {false, true})
            seam->answerDialog(answer([&, remove](WindowRelationEditor* e) {
                QCOMPARE(rowTexts(e->ListboxRelations()).value(1), QString("tags|code||=|||"));
                if (remove) {
                    e->ListboxRelations()->selectRow(1);
                    e->BevelButtonDeleteRecord()->click();
                }
                e->PushButton1()->click();
            }));
        w.BevelButtonEditLinks()->click();
        QCOMPARE(ModuleGlobal::ArrayGlobaleRelationen, QStringList({"", shortRecord, kOther}));
        w.BevelButtonEditLinks()->click();
        QCOMPARE(seam->pendingAnswers(), 0);
        QCOMPARE(ModuleGlobal::ArrayGlobaleRelationen, QStringList({"", kOther}));
        QCOMPARE(w.ArrayRelationen.entries(), QStringList({kForeignKey}));
    }

    // With no schema row chosen the editor opens on the first table and the grid
    // is not loaded afterwards.
    void noSchemaRow()
    {
        ScopedDialogs seam;
        App app;
        WindowDelvorant w;
        QVERIFY(w.DatabaseOpen(file_));
        QCOMPARE(w.schemaList()->listIndex(), -1);
        w.SearchControlSQLdaten()->setText("SELECT 1");
        seam->answerDialog(answer([&](WindowRelationEditor* e) {
            QCOMPARE(e->PopupMenuSourceTable()->currentText(), QString("Customers"));
            QCOMPARE(e->PopupMenuRelationTable()->currentText(), QString("Customers"));
            e->PushButton1()->click();
        }));
        w.BevelButtonEditLinks()->click();
        QCOMPARE(seam->pendingAnswers(), 0);
        QCOMPARE(w.BevelButtonRecords()->text(), QString());
        QCOMPARE(w.ArrayRelationen.entries(), QStringList({kForeignKey, kStored}));
    }

    void cancelChangesNothing()
    {
        ScopedDialogs seam;
        App app;
        WindowDelvorant w;
        openOn(w, file_);
        const StringList before = w.ArrayRelationen;
        const QStringList stored = ModuleGlobal::ArrayGlobaleRelationen;
        QStringList shown;
        for (int opening = 0; opening < 2; ++opening)
            seam->answerDialog(answer([&](WindowRelationEditor* e) {
                shown << rowTexts(e->ListboxRelations()).join(';');
                e->BevelButtonNewRecord()->click();
                e->ListboxRelations()->selectRow(1);
                e->BevelButtonDeleteRecord()->click();
                e->PushButton2()->click();
            }));
        w.BevelButtonEditLinks()->click();
        w.BevelButtonEditLinks()->click();
        QCOMPARE(seam->pendingAnswers(), 0);
        QCOMPARE(w.ArrayRelationen, before);
        QCOMPARE(ModuleGlobal::ArrayGlobaleRelationen, stored);
        QCOMPARE(shown.size(), 2);
        QCOMPARE(shown.at(1), shown.at(0));
    }

    // A name with a TAB cannot go into a record: "+" beeps and adds nothing.
    // Backspace and Delete remove user rows only, without a beep.
    void plusAndKeys()
    {
        ScopedDialogs seam;
        App app;
        WindowDelvorant w;
        openOn(w, file_);
        seam->answerDialog(answer([&](WindowRelationEditor* e) {
            QTableWidget* list = e->ListboxRelations();
            choose(e->PopupMenuSourceTable(), "orders");
            choose(e->PopupMenuSourceField2(), "x\ty");
            e->BevelButtonNewRecord()->click();
            QCOMPARE(seam->beeps, 1);
            QCOMPARE(list->rowCount(), 2);

            e->PopupMenuSourceField2()->setCurrentIndex(0);
            e->BevelButtonNewRecord()->click();
            QCOMPARE(list->rowCount(), 3);
            QCOMPARE(list->item(2, 2)->text(), QString());

            list->setFocus();
            list->selectRow(0);
            QTest::keyClick(list, Qt::Key_Backspace);
            QCOMPARE(list->rowCount(), 3);
            list->selectRow(2);
            QTest::keyClick(list, Qt::Key_Delete);
            list->selectRow(1);
            QTest::keyClick(list, Qt::Key_Backspace);
            QCOMPARE(rowTexts(list), QStringList({"orders|CustomerID||=|Customers|id|"}));
            QCOMPARE(seam->beeps, 1);
            list->clearSelection();
            e->BevelButtonDeleteRecord()->click();
            QCOMPARE(seam->beeps, 1);
        }));
        w.BevelButtonEditLinks()->click();
        QCOMPARE(seam->pendingAnswers(), 0);
    }

    // The boxes of foreign-key rows and user rows in their two colours; empty
    // cells show the list's background.
    void paintedColours()
    {
        ScopedDialogs seam;
        App app;
        WindowDelvorant w;
        openOn(w, file_);
        seam->answerDialog(answer([&](WindowRelationEditor* e) {
            QTableWidget* list = e->ListboxRelations();
            list->clearSelection();
            e->show();
            const QImage shot = list->viewport()->grab().toImage();
            const auto at = [&](int row, int column) {
                const QRect cell = list->visualRect(list->model()->index(row, column));
                return QColor(shot.pixel(cell.right() - 6, cell.top() + 10)).rgb() & 0xFFFFFF;
            };
            QCOMPARE(at(0, 0), QRgb(0x748DB4));
            QCOMPARE(at(0, 3), QRgb(0x748DB4));
            QCOMPARE(at(1, 5), QRgb(0x67AD2B));
            QCOMPARE(at(0, 2), QRgb(0x333333));
            QCOMPARE(shot.pixel(5, shot.height() - 3) & 0xFFFFFF, QRgb(0x333333));
        }));
        w.BevelButtonEditLinks()->click();
        QCOMPARE(seam->pendingAnswers(), 0);
    }

    // The legend's labels hold their whole text with the installed fonts, each
    // between its neighbours in the row without touching them; the note is cut
    // with an ellipsis where it must be, with the whole text as its tooltip. The
    // row keeps its start, its line and its right edge above the list.
    void legendHoldsItsTexts_data()
    {
        QTest::addColumn<QString>("label");
        QTest::addColumn<QString>("before");
        QTest::addColumn<QString>("after"); // empty: the list's right edge
        QTest::newRow("Foreign Key") << "Label9" << "RoundRectangle1" << "RoundRectangle2";
        QTest::newRow("Manually") << "Label10" << "RoundRectangle2" << "Label8";
        QTest::newRow("note") << "Label8" << "Label10" << "";
    }
    void legendHoldsItsTexts()
    {
        QFETCH(QString, label);
        QFETCH(QString, before);
        QFETCH(QString, after);
        const QString note = "(Manually created relations are not stored in the SQlite database. "
                             "You can only delete manually relations.)";
        WindowRelationEditor e(nullptr);
        const auto* shown = e.findChild<QLabel*>(label);
        const auto* left = e.findChild<QWidget*>(before);
        QVERIFY(shown && left);
        const QRect place = shown->geometry();
        const QSize need = shown->sizeHint();
        QVERIFY2(need.width() <= place.width(),
                 qPrintable(QString("needs %1, has %2").arg(need.width()).arg(place.width())));
        QVERIFY(need.height() <= place.height());
        QVERIFY(!shown->wordWrap());
        QVERIFY2(left->geometry().right() < place.left(), qPrintable("overlaps " + before));
        const int end = after.isEmpty() ? e.ListboxRelations()->geometry().right()
                                        : e.findChild<QWidget*>(after)->geometry().left() - 1;
        QVERIFY2(place.right() <= end, qPrintable("reaches past " + after));
        if (label == "Label8") {
            QCOMPARE(place.right(), e.ListboxRelations()->geometry().right());
            QCOMPARE(shown->text() == note ? note : shown->toolTip(), note);
            QVERIFY(shown->text() == note || shown->text().endsWith(QChar(0x2026)));
        }
        QCOMPARE(e.findChild<QWidget*>("RoundRectangle1")->geometry(), QRect(39, 183, 14, 14));
        QVERIFY(place.top() >= 179 && place.bottom() < e.ListboxRelations()->y());
        QCOMPARE(e.ListboxRelations()->geometry(), QRect(39, 205, 741, 189));
    }

    // A window without a connected database offers no "Foreign Keys...": never
    // opened, started on a path that no longer exists, or reopened on a file the
    // engine cannot open. An editor reached anyway treats OK as Cancel, so the stored relations
    // of every file of that name stay. A later open enables the button again.
    void noDatabaseStoresNothing_data()
    {
        QTest::addColumn<QString>("how");
        QTest::newRow("never opened") << "never";
        QTest::newRow("missing file") << "missing";
        QTest::newRow("failed reopen") << "reopen";
    }

    void noDatabaseStoresNothing()
    {
        QFETCH(QString, how);
        ScopedDialogs seam;
        App app;
        const QStringList stored = ModuleGlobal::ArrayGlobaleRelationen;
        WindowDelvorant w;
        const QString elsewhere = dir_.filePath(how + "/shop.sqlite");
        QVERIFY(QDir().mkpath(QFileInfo(elsewhere).path()));
        if (how == "missing") {
            QVERIFY(!w.DatabaseOpen(elsewhere));
        } else if (how == "reopen") {
            QVERIFY(makeDatabase(elsewhere, QString(), kFixture));
            QVERIFY(w.DatabaseOpen(elsewhere));
            QVERIFY(w.BevelButtonEditLinks()->isEnabled());
            // A folder in the file's place: the engine cannot open it.
            w.DatabaseClose();
            QVERIFY(QFile::remove(elsewhere));
            QVERIFY(QDir().mkdir(elsewhere));
            QVERIFY(!w.DatabaseReload());
        }
        QVERIFY(!w.MyDatabaseSQlite->isConnected());
        QVERIFY(!w.BevelButtonEditLinks()->isEnabled());
        const StringList relations = w.ArrayRelationen;

        seam->answerDialog(answer([&](WindowRelationEditor* e) {
            e->BevelButtonNewRecord()->click();
            e->PushButton1()->click();
        }));
        WindowRelationEditor::ShowMe(&w, QString());
        QCOMPARE(seam->pendingAnswers(), 0);
        QCOMPARE(ModuleGlobal::ArrayGlobaleRelationen, stored);
        QCOMPARE(w.ArrayRelationen, relations);

        QVERIFY(w.DatabaseOpen(file_));
        QVERIFY(w.BevelButtonEditLinks()->isEnabled());
    }

    // An editor whose main window closed under it stores nothing, and one whose
    // window went altogether returns quietly.
    void windowGoneIsCancel()
    {
        ScopedDialogs seam;
        App app;
        const QStringList stored = ModuleGlobal::ArrayGlobaleRelationen;
        auto* w = new WindowDelvorant;
        openOn(*w, file_);
        seam->answerDialog(answer([&](WindowRelationEditor* e) {
            e->BevelButtonNewRecord()->click();
            w->close();
            e->PushButton1()->click();
        }));
        w->BevelButtonEditLinks()->click();
        QCOMPARE(ModuleGlobal::ArrayGlobaleRelationen, stored);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

        QPointer<WindowDelvorant> second = new WindowDelvorant;
        openOn(*second, file_);
        seam->answerDialog([&](QDialog*) {
            delete second.data();
            return int(QDialog::Accepted);
        });
        WindowRelationEditor::ShowMe(second, "Customers");
        QVERIFY(!second);
        QCOMPARE(ModuleGlobal::ArrayGlobaleRelationen, stored);
    }
};

QTEST_MAIN(TestRelationEditor)
#include "tst_relationeditor.moc"
