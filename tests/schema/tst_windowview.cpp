#include "controls/textareacode.h"
#include "database/sqltext.h"
#include "mainwindow/schemalistbox.h"
#include "mainwindow/windowdelvorant.h"
#include "schema/windowview.h"
#include "support/databasefixture.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest>

using namespace fixture;

// The view editor on real files: a save replaces the view all or nothing and reads
// the file again; a failing save keeps the old view; a text without a statement is
// refused.
class TestWindowView : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir dir_;
    int fileNumber_ = 0;

    QString newFile(const QString& key = QString())
    {
        const QString path = dir_.filePath(QStringLiteral("view%1.sqlite").arg(++fileNumber_));
        if (!makeDatabase(path, key,
                          "CREATE TABLE Orders (id INTEGER PRIMARY KEY, total);"
                          "INSERT INTO Orders (total) VALUES (5), (7);"
                          "CREATE VIEW v_orders AS SELECT id FROM Orders;"
                          "CREATE VIEW \"big orders\" AS SELECT id FROM Orders WHERE total > 6;"))
            return QString();
        return path;
    }

    static QString views(const QString& file, const QString& key = QString())
    {
        return query(file, key, "SELECT name || '=' || sql FROM sqlite_master WHERE type = 'view' "
                                "ORDER BY name");
    }

    // Scripts the editor: checks the name it shows (the field and its label hidden
    // for a new view), types the text (when one is given) and presses Save.
    static void answerSave(ScriptedDialogs& seam, const QString& shownName, const QString& text,
                           QString* shownText = nullptr)
    {
        seam.answerDialog([=](QDialog* d) {
            auto* sheet = qobject_cast<WindowView*>(d);
            if (!sheet || sheet->TextFieldName()->text() != shownName
                || sheet->TextFieldName()->isHidden() != shownName.isEmpty()
                || sheet->Label1()->isHidden() != shownName.isEmpty()) {
                qWarning("the view editor shows another name");
                return int(QDialog::Rejected);
            }
            if (shownText)
                *shownText = sheet->textAreaCode()->toPlainText();
            if (!text.isNull())
                sheet->textAreaCode()->setPlainText(text);
            sheet->PushButton1()->click();
            return d->result();
        });
    }

private slots:
    void initTestCase() { QVERIFY(dir_.isValid()); }

    // Saving drops the named view and runs the text: an edited view, one renamed by
    // its text, a name that needs quoting, and a new view (no name, nothing dropped).
    void saves_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("views");
        QTest::newRow("edited") << "v_orders" << "CREATE VIEW v_orders AS SELECT total FROM Orders"
                                << "big orders=CREATE VIEW \"big orders\" AS SELECT id FROM Orders WHERE total > 6,"
                                   "v_orders=CREATE VIEW v_orders AS SELECT total FROM Orders";
        QTest::newRow("renamed by its text") << "v_orders" << "CREATE VIEW v2 AS SELECT 2"
                                             << "big orders=CREATE VIEW \"big orders\" AS SELECT id FROM Orders WHERE total > 6,"
                                                "v2=CREATE VIEW v2 AS SELECT 2";
        QTest::newRow("name with a blank") << "big orders" << "CREATE VIEW [big orders] AS SELECT 1"
                                           << "big orders=CREATE VIEW [big orders] AS SELECT 1,"
                                              "v_orders=CREATE VIEW v_orders AS SELECT id FROM Orders";
        QTest::newRow("new view") << "" << "-- new\nCREATE VIEW v3 AS SELECT 3"
                                  << "big orders=CREATE VIEW \"big orders\" AS SELECT id FROM Orders WHERE total > 6,"
                                     "v3=CREATE VIEW v3 AS SELECT 3,"
                                     "v_orders=CREATE VIEW v_orders AS SELECT id FROM Orders";
    }
    void saves()
    {
        QFETCH(QString, name);
        QFETCH(QString, text);
        QFETCH(QString, views);
        ScopedDialogs seam;
        const QString file = newFile();
        WindowDelvorant w;
        QVERIFY(w.DatabaseOpen(file));
        const int errors = errorLogCount();
        answerSave(*seam, name, text);
        WindowView::ShowMe(&w, "CREATE VIEW old AS SELECT 0", name);
        QCOMPARE(TestWindowView::views(file), views);
        QCOMPARE(errorLogCount(), errors);
        QVERIFY(seam->unexpected.isEmpty());
        // The schema list was read again and shows the new state.
        QStringList listed = w.ArrayViewName.entries();
        listed.sort();
        QCOMPARE(listed.join(","), QString(views).remove(QRegularExpression("=[^,]*")));
    }

    // Each failure ends in a rollback: the old view stays, the failure is logged
    // under its step, and the file is not read again.
    void failures_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("place");
        QTest::newRow("text fails after the drop") << "v_orders" << "CREATE VIEW v_orders AS SELEKT id FROM Orders"
                                                   << "WindowView.Save.CreateView";
        QTest::newRow("new view of a taken name") << "" << "CREATE VIEW v_orders AS SELECT 1"
                                                  << "WindowView.Save.CreateView";
        QTest::newRow("drop refused") << "Orders" << "CREATE VIEW v9 AS SELECT 1"
                                      << "WindowView.Save.DropView";
        // A COMMIT of the text's own would make the drop stand before its failure.
        QTest::newRow("text commits early") << "v_orders"
                                            << "COMMIT; CREATE VIEW v_orders AS SELEKT 1"
                                            << "WindowView.Save.CreateView";
        // A view's text as a file can store it: the engine reads the first
        // statement when it opens the file and ignores the rest.
        QTest::newRow("a second statement after the view") << "v_orders"
                                                          << "CREATE VIEW v_orders AS SELECT 1; DROP TABLE Orders"
                                                          << "WindowView.Save.CreateView";
    }
    void failures()
    {
        QFETCH(QString, name);
        QFETCH(QString, text);
        QFETCH(QString, place);
        ScopedDialogs seam;
        const QString file = newFile();
        const QString before = views(file);
        WindowDelvorant w;
        QVERIFY(w.DatabaseOpen(file));
        QTreeWidgetItem* firstRow = w.schemaList()->topLevelItem(0);
        const int errors = errorLogCount();
        answerSave(*seam, name, text);
        WindowView::ShowMe(&w, QString("CREATE VIEW x AS SELECT 1"), name);
        QCOMPARE(views(file), before);
        QCOMPARE(errorLogCount(), errors + 1);
        QCOMPARE(newestError(WindowErrorlog::ColMethod), place);
        QCOMPARE(w.schemaList()->topLevelItem(0), firstRow); // not rebuilt
        QVERIFY(w.MyDatabaseSQlite->isConnected());
        QVERIFY(seam->unexpected.isEmpty());
    }

    // A view's stored text that carries a key pragma after the view (written
    // with writable_schema), opened in the editor and saved unchanged: the save
    // is refused and logged, and nothing after the view runs, not even while the
    // text is looked at. The file keeps its key and the connection its use.
    void craftedViewTextRunsNothing_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("hidden");
        QTest::newRow("rekey in an encrypted file") << "schluessel" << "PRAGMA rekey='pwned'";
        QTest::newRow("key in a plain file") << QString() << "PRAGMA key='pwned'";
    }
    void craftedViewTextRunsNothing()
    {
        QFETCH(QString, key);
        QFETCH(QString, hidden);
        ScopedDialogs seam;
        const QString file = newFile(key);
        {
            SQLiteDatabase db;
            db.setDatabaseFile(file);
            db.setEncryptionKey(key);
            QVERIFY(db.connect());
            QVERIFY(db.sqlExecute("PRAGMA writable_schema = ON; UPDATE sqlite_master SET sql = sql || "
                                  + SqlText::literal("; " + hidden)
                                  + " WHERE name = 'v_orders'; PRAGMA writable_schema = OFF"));
            db.close();
        }
        const QString before = views(file, key);
        QVERIFY(before.contains(hidden));
        WindowDelvorant w;
        if (!key.isEmpty())
            answerPassword(*seam, key, "OK", "Cancel");
        QVERIFY(w.DatabaseOpen(file));
        QString shown;
        answerSave(*seam, "v_orders", QString(), &shown);
        w.schemaList()->setListIndex(rowNamed(w.schemaList(), "v_orders"));
        const int errors = errorLogCount();
        w.ListboxTabellen_DoubleClick();
        QCOMPARE(shown, "CREATE VIEW v_orders AS SELECT id FROM Orders; " + hidden);
        QCOMPARE(errorLogCount(), errors + 1);
        QCOMPARE(newestError(WindowErrorlog::ColMethod), QString("WindowView.Save.CreateView"));
        QVERIFY(seam->unexpected.isEmpty());
        QCOMPARE(firstColumn(*w.MyDatabaseSQlite, "SELECT count(*) FROM Orders"), QString("2"));
        w.MyDatabaseSQlite->close();
        QCOMPARE(views(file, key), before);
    }

    // A BEGIN that fails is logged and nothing runs: here the connection is already
    // inside a transaction, which a DROP and a COMMIT of the editor's would have
    // ended for it.
    void failedBeginDropsNothing()
    {
        ScopedDialogs seam;
        const QString file = newFile();
        const QString before = views(file);
        WindowDelvorant w;
        QVERIFY(w.DatabaseOpen(file));
        QVERIFY(w.MyDatabaseSQlite->sqlExecute("BEGIN; INSERT INTO Orders (total) VALUES (9)"));
        const int errors = errorLogCount();
        answerSave(*seam, "v_orders", "CREATE VIEW v_orders AS SELECT 1");
        WindowView::ShowMe(&w, QString(), "v_orders");
        QCOMPARE(errorLogCount(), errors + 1);
        QCOMPARE(newestError(WindowErrorlog::ColMethod), QString("WindowView.Save.Begin"));
        QCOMPARE(newestError(WindowErrorlog::ColStatement), QString("BEGIN TRANSACTION"));
        QVERIFY(w.MyDatabaseSQlite->rollback());
        QCOMPARE(views(file), before);
        QCOMPARE(query(file, QString(), "SELECT count(*) FROM Orders"), QString("2"));
    }

    // A text without a statement beeps and keeps the sheet open; nothing is dropped.
    void textWithoutStatement_data()
    {
        QTest::addColumn<QString>("text");
        QTest::newRow("empty") << "";
        QTest::newRow("blanks") << "   \n  ";
        QTest::newRow("comments only") << "-- CREATE VIEW v_orders AS SELECT 1\n/* later */";
    }
    void textWithoutStatement()
    {
        QFETCH(QString, text);
        ScopedDialogs seam;
        const QString file = newFile();
        const QString before = views(file);
        WindowDelvorant w;
        QVERIFY(w.DatabaseOpen(file));
        int closedBySave = -1;
        seam->answerDialog([&](QDialog* d) {
            auto* sheet = qobject_cast<WindowView*>(d);
            int closed = 0;
            connect(sheet, &QDialog::finished, sheet, [&closed] { ++closed; });
            sheet->textAreaCode()->setPlainText(text);
            sheet->PushButton1()->click();
            closedBySave = closed;
            sheet->PushButton2()->click();
            return d->result();
        });
        WindowView::ShowMe(&w, "CREATE VIEW v_orders AS SELECT id FROM Orders", "v_orders");
        QCOMPARE(closedBySave, 0);
        QCOMPARE(seam->beeps, 1);
        QCOMPARE(views(file), before);
    }

    // After a save the file is read again: on an encrypted file with the key the
    // connection already holds, and the names of the shown tables stay.
    void reopensEncryptedWithoutPrompt()
    {
        ScopedDialogs seam;
        const QString file = newFile("schluessel");
        WindowDelvorant w;
        answerPassword(*seam, "schluessel", "OK", "Cancel");
        QVERIFY(w.DatabaseOpen(file));
        w.CurrentTable = "Orders";
        w.CurrentSubTable = "v_orders";
        QString shown;
        answerSave(*seam, "", QString(), &shown);
        WindowView::ShowMe(&w, "CREATE VIEW neu AS SELECT 1", QString());
        QCOMPARE(shown, QString("CREATE VIEW neu AS SELECT 1"));
        QCOMPARE(seam->callsOf("dialog").size(), 2); // the first key prompt and the editor
        QVERIFY(seam->unexpected.isEmpty());
        QVERIFY(w.MyDatabaseSQlite->isConnected());
        QVERIFY(w.ArrayViewName.contains("neu"));
        QVERIFY(rowNamed(w.schemaList(), "neu") >= 0);
        QVERIFY(views(file, "schluessel").contains("neu=CREATE VIEW neu AS SELECT 1"));
        QCOMPARE(w.CurrentTable, QString("Orders"));
        QCOMPARE(w.CurrentSubTable, QString("v_orders"));
    }

    // Cancel runs nothing, whatever was typed; Help opens the view page.
    void cancelAndHelp()
    {
        ScopedDialogs seam;
        const QString file = newFile();
        const QString before = views(file);
        WindowDelvorant w;
        QVERIFY(w.DatabaseOpen(file));
        seam->answerDialog([](QDialog* d) {
            auto* sheet = qobject_cast<WindowView*>(d);
            sheet->textAreaCode()->setPlainText("DROP TABLE Orders");
            sheet->PushButton3()->click();
            sheet->PushButton2()->click();
            return d->result();
        });
        WindowView::ShowMe(&w, "CREATE VIEW v_orders AS SELECT id FROM Orders", "v_orders");
        QCOMPARE(views(file), before);
        QCOMPARE(seam->openedUrls,
                 QList<QUrl>{QUrl("https://www.sqlite.org/lang_createview.html")});
        QCOMPARE(query(file, QString(), "SELECT count(*) FROM Orders"), QString("2"));
    }
};

QTEST_MAIN(TestWindowView)
#include "tst_windowview.moc"
