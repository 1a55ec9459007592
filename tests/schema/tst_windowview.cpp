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
        // A later statement of the text fails: the view and the drop go back.
        QTest::newRow("a later statement fails") << "v_orders"
                                                 << "CREATE VIEW v_orders AS SELECT 1; DROP TABLE Nowhere"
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
    // with writable_schema; the engine reads only the view): the editor opens
    // with the view's own statement alone, and saving it unchanged runs nothing
    // of the rest. The file keeps its key and the view its rows.
    void craftedViewTextRunsNothing_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("hidden");
        QTest::newRow("rekey in an encrypted file") << "schluessel" << "; PRAGMA rekey='pwned'";
        QTest::newRow("key in a plain file") << QString() << "; PRAGMA key='pwned'";
        QTest::newRow("a comment and a drop") << QString() << " -- note\n; DROP TABLE Orders";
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
                                  + SqlText::literal(hidden)
                                  + " WHERE name = 'v_orders'; PRAGMA writable_schema = OFF"));
            db.close();
        }
        QVERIFY(views(file, key).contains(hidden));
        WindowDelvorant w;
        if (!key.isEmpty())
            answerPassword(*seam, key, "OK", "Cancel");
        QVERIFY(w.DatabaseOpen(file));
        QString shown;
        answerSave(*seam, "v_orders", QString(), &shown);
        w.schemaList()->setListIndex(rowNamed(w.schemaList(), "v_orders"));
        const int errors = errorLogCount();
        w.ListboxTabellen_DoubleClick();
        const QString own = "CREATE VIEW v_orders AS SELECT id FROM Orders";
        QCOMPARE(shown, own);
        QCOMPARE(errorLogCount(), errors);
        QVERIFY(seam->unexpected.isEmpty());
        QVERIFY(w.MyDatabaseSQlite->isConnected());
        QCOMPARE(firstColumn(*w.MyDatabaseSQlite, "SELECT count(*) FROM v_orders"), QString("2"));
        w.MyDatabaseSQlite->close();
        QVERIFY(views(file, key).endsWith(",v_orders=" + own));
    }

    // A key or cipher pragma typed into the editor is refused before it acts:
    // the save is logged and rolled back, and the file keeps its key.
    void typedKeyPragmaRefused_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("pragma");
        QTest::newRow("rekey after the view") << "schluessel"
                                              << "CREATE VIEW v_orders AS SELECT 1; PRAGMA rekey = 'pwned'"
                                              << "rekey";
        QTest::newRow("rekey alone") << "schluessel" << "PRAGMA main.rekey = 'pwned'" << "rekey";
        QTest::newRow("cipher setting") << "schluessel"
                                        << "PRAGMA cipher_page_size = 1024; CREATE VIEW v9 AS SELECT 1"
                                        << "cipher_page_size";
        QTest::newRow("key in a plain file") << QString()
                                             << "CREATE VIEW v_orders AS SELECT 1; PRAGMA key = 'pwned'"
                                             << "key";
    }
    void typedKeyPragmaRefused()
    {
        QFETCH(QString, key);
        QFETCH(QString, text);
        QFETCH(QString, pragma);
        ScopedDialogs seam;
        const QString file = newFile(key);
        const QString before = views(file, key);
        WindowDelvorant w;
        if (!key.isEmpty())
            answerPassword(*seam, key, "OK", "Cancel");
        QVERIFY(w.DatabaseOpen(file));
        const int errors = errorLogCount();
        answerSave(*seam, "v_orders", text);
        WindowView::ShowMe(&w, "CREATE VIEW v_orders AS SELECT id FROM Orders", "v_orders");
        QCOMPARE(errorLogCount(), errors + 1);
        QCOMPARE(newestError(WindowErrorlog::ColMethod), QString("WindowView.Save.CreateView"));
        const QString why = newestError(WindowErrorlog::ColDescription);
        QVERIFY2(why.contains("PRAGMA " + pragma + " is not allowed"), qPrintable(why));
        QVERIFY(seam->unexpected.isEmpty());
        QCOMPARE(firstColumn(*w.MyDatabaseSQlite, "SELECT count(*) FROM v_orders"), QString("2"));
        w.MyDatabaseSQlite->close();
        QCOMPARE(views(file, key), before);
    }

    // A view saved together with its INSTEAD OF trigger: the text's statements
    // all run, and the view takes rows through the trigger.
    void savesSeveralStatements()
    {
        ScopedDialogs seam;
        const QString file = newFile();
        WindowDelvorant w;
        QVERIFY(w.DatabaseOpen(file));
        const int errors = errorLogCount();
        answerSave(*seam, "v_orders",
                   "CREATE VIEW v_orders AS SELECT id, total FROM Orders;\n"
                   "CREATE TRIGGER v_orders_add INSTEAD OF INSERT ON v_orders\n"
                   "BEGIN INSERT INTO Orders (total) VALUES (new.total); END;");
        WindowView::ShowMe(&w, "CREATE VIEW v_orders AS SELECT id FROM Orders", "v_orders");
        QCOMPARE(errorLogCount(), errors);
        QVERIFY(seam->unexpected.isEmpty());
        QVERIFY(w.ArrayTriggerName.contains("v_orders_add"));
        QVERIFY(w.MyDatabaseSQlite->sqlExecute("INSERT INTO v_orders (total) VALUES (9)"));
        QCOMPARE(query(file, QString(), "SELECT group_concat(total) FROM Orders"), QString("5,7,9"));
    }

    // Within a transaction the user began with a typed BEGIN, a save is a
    // savepoint of it: the view is there at once, the transaction stays open,
    // and the user's COMMIT or ROLLBACK decides for the view as for the user's
    // own rows. A failing save undoes only itself.
    void insideTheUsersTransaction_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("end");
        QTest::addColumn<QString>("views");
        const QString old = "big orders=CREATE VIEW \"big orders\" AS SELECT id FROM Orders WHERE total > 6,"
                            "v_orders=CREATE VIEW v_orders AS SELECT id FROM Orders";
        const QString saved = "big orders=CREATE VIEW \"big orders\" AS SELECT id FROM Orders WHERE total > 6,"
                              "v_orders=CREATE VIEW v_orders AS SELECT total FROM Orders";
        QTest::newRow("saved, committed") << "CREATE VIEW v_orders AS SELECT total FROM Orders" << "COMMIT"
                                          << saved;
        QTest::newRow("saved, rolled back") << "CREATE VIEW v_orders AS SELECT total FROM Orders"
                                            << "ROLLBACK" << old;
        QTest::newRow("failed, committed") << "CREATE VIEW v_orders AS SELEKT total FROM Orders" << "COMMIT"
                                           << old;
    }
    void insideTheUsersTransaction()
    {
        QFETCH(QString, text);
        QFETCH(QString, end);
        QFETCH(QString, views);
        const bool fails = text.contains("SELEKT");
        ScopedDialogs seam;
        const QString file = newFile();
        WindowDelvorant w;
        QVERIFY(w.DatabaseOpen(file));
        SQLiteDatabase& db = *w.MyDatabaseSQlite;
        QVERIFY(db.sqlExecute("BEGIN; INSERT INTO Orders (total) VALUES (9)"));
        const int errors = errorLogCount();
        answerSave(*seam, "v_orders", text);
        WindowView::ShowMe(&w, QString(), "v_orders");
        QCOMPARE(errorLogCount(), errors + (fails ? 1 : 0));
        if (fails)
            QCOMPARE(newestError(WindowErrorlog::ColMethod), QString("WindowView.Save.CreateView"));
        QVERIFY(seam->unexpected.isEmpty());
        QVERIFY(db.inTransaction());
        QCOMPARE(firstColumn(db, "SELECT count(*) FROM Orders"), QString("3"));
        QCOMPARE(firstColumn(db, "SELECT sql FROM sqlite_master WHERE name = 'v_orders'"),
                 fails ? QString("CREATE VIEW v_orders AS SELECT id FROM Orders") : text);
        // The schema list shows the connection's state.
        QVERIFY(w.ArrayViewName.contains("v_orders"));
        QVERIFY(rowNamed(w.schemaList(), "big orders") >= 0);
        QVERIFY(db.sqlExecute(end));
        QCOMPARE(TestWindowView::views(file), views);
        QCOMPARE(query(file, QString(), "SELECT count(*) FROM Orders"), QString(end == "COMMIT" ? "3" : "2"));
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
