#pragma once

#include "app/databasenamesource.h"
#include "platform/recordset.h"
#include "platform/sqlitedatabase.h"
#include "platform/stringlist.h"

#include <QMainWindow>
#include <QPointer>
#include <QRect>
#include <QString>
#include <memory>
#include <vector>

class QFrame;
class QLabel;
class QPainter;
class QPushButton;
class QTableView;
class QToolBar;
class QTreeWidget;
class ClassButtons;
class CustomTabPanelTabs;
class MySearchControl;
class qvListboxPrinter;
class SchemaListBox;
class RoundRectangle;

// The main window: one per open database file. It owns the file's connection and
// the state of browsing it; its operations are defined in the folders of the
// subsystems they belong to (database/, mainwindow/, mainwindow/grids/, transfer/).
class WindowDelvorant : public QMainWindow, public DatabaseNameSource
{
    Q_OBJECT

public:
    // Builds the window from its form, binds its menu handlers and shows it. The
    // connection exists from here on, not yet connected to any file.
    explicit WindowDelvorant(QWidget* parent = nullptr);
    ~WindowDelvorant() override;

    // ---- State of the window -------------------------------------------------

    // The window's one connection, closed and connected again for a reload but
    // never replaced.
    std::unique_ptr<SQLiteDatabase> MyDatabaseSQlite;
    // The database file (absolute path); empty until a file is opened or created.
    QString MyDatabaseSQliteFile;
    StringList ArrayRelationen;
    StringList ArrayTabellen;
    QString CurrentTable;
    QString ListCellOldData;
    QString CurrentDatabaseUsername;
    StringList ArrayTriggerTablename;
    StringList ArrayTriggerName;
    StringList ArrayTriggerSQL;
    StringList ArrayViewTablename;
    StringList ArrayViewName;
    StringList ArrayViewSQL;
    bool IsEditable = false;
    QPointer<WindowDelvorant> DraggedWindowDelvorant;
    QString CurrentTablePrimaryKey;
    // The database kind: empty until the first open or create, "SQlite" after.
    QString CurrentDatabase;
    QString CurrentSubTable;
    QString ListCellOldSubData;
    RecordSetPtr CurrentRecordSet;
    StringList ArrayReportXML;
    StringList ArrayReportTable;
    bool ReportChanged = false;
    RecordSetPtr CurrentRecordSubSet;

    // ---- Controls of the form --------------------------------------------------

    QTreeWidget* ListboxTabellen() const { return c_.ListboxTabellen; }
    QTableView* ListboxDaten() const { return c_.ListboxDaten; }
    CustomTabPanelTabs* TabPanelRelationen() const { return c_.TabPanelRelationen; }
    QPushButton* BevelButtonEditLinks() const { return c_.BevelButtonEditLinks; }
    QTableView* ListboxDatenSubrecords() const { return c_.ListboxDatenSubrecords; }
    QToolBar* ToolbarDelvorant() const { return c_.ToolbarDelvorant; }
    QFrame* Separator1() const { return c_.Separator1; }
    QFrame* Separator2() const { return c_.Separator2; }
    QPushButton* BevelButtonCreateTable() const { return c_.BevelButtonCreateTable; }
    QPushButton* BevelButtonCreateIndex() const { return c_.BevelButtonCreateIndex; }
    MySearchControl* SearchControlSQLdaten() const { return c_.SearchControlSQLdaten; }
    MySearchControl* SearchControlSQLsubdaten() const { return c_.SearchControlSQLsubdaten; }
    QPushButton* BevelButtonSpeed() const { return c_.BevelButtonSpeed; }
    QPushButton* BevelButtonSubSpeed() const { return c_.BevelButtonSubSpeed; }
    QPushButton* BevelButtonCreateView() const { return c_.BevelButtonCreateView; }
    QPushButton* BevelButtonExport() const { return c_.BevelButtonExport; }
    QPushButton* BevelButtonQuery() const { return c_.BevelButtonQuery; }
    QPushButton* BevelButtonCreateField() const { return c_.BevelButtonCreateField; }
    QPushButton* BevelButtonCreateTrigger() const { return c_.BevelButtonCreateTrigger; }
    QPushButton* BevelButtonDumpTable() const { return c_.BevelButtonDumpTable; }
    QPushButton* BevelButtonChange() const { return c_.BevelButtonChange; }
    RoundRectangle* RoundRectangle1() const { return c_.RoundRectangle1; }
    QLabel* Label1() const { return c_.Label1; }
    QLabel* Label2() const { return c_.Label2; }
    RoundRectangle* RoundRectangle2() const { return c_.RoundRectangle2; }
    QLabel* Label3() const { return c_.Label3; }
    RoundRectangle* RoundRectangle3() const { return c_.RoundRectangle3; }
    QLabel* Label4() const { return c_.Label4; }
    RoundRectangle* RoundRectangle4() const { return c_.RoundRectangle4; }
    QLabel* Label5() const { return c_.Label5; }
    RoundRectangle* RoundRectangle5() const { return c_.RoundRectangle5; }
    QPushButton* BevelButtonDuplicateTable() const { return c_.BevelButtonDuplicateTable; }
    QPushButton* BevelButtonImportTable() const { return c_.BevelButtonImportTable; }
    QPushButton* BevelButtonUnused() const { return c_.BevelButtonUnused; }
    QPushButton* BevelButtonPrint() const { return c_.BevelButtonPrint; }
    qvListboxPrinter* qvListboxPrinter1() const { return c_.qvListboxPrinter1.get(); }
    QPushButton* BevelButtonRecords() const { return c_.BevelButtonRecords; }
    QPushButton* BevelButtonSubRecords() const { return c_.BevelButtonSubRecords; }
    QPushButton* BevelButtonReport() const { return c_.BevelButtonReport; }
    ClassButtons* BevelButtonNewRecord() const { return c_.BevelButtonNewRecord; }
    ClassButtons* BevelButtonDeleteRecord() const { return c_.BevelButtonDeleteRecord; }

    // The area the form's positions are measured in (below the menu bar).
    QWidget* formArea() const { return centralWidget(); }

    // ---- Database file (database/windowdelvorant_open.cpp) --------------------

    // Connects to an existing file and reads its schema; asks once for a key when
    // the engine reports the file as encrypted or not a database. Cancelling that
    // prompt closes the window.
    bool DatabaseOpen(const QString& file);
    // Creates the file (replacing an existing one), encrypted when a key is given.
    bool DatabaseNew(const QString& file);
    void DatabaseClose();

    // ---- Schema list: readers, relations, drops, example view -----------------
    // (database/windowdelvorant_schema.cpp, _fields.cpp, _relations.cpp,
    // _drops.cpp, _viewsql.cpp; the list's handlers in
    // mainwindow/windowdelvorant_schemalist.cpp)

    // Refill the trigger lists; the view lists and view rows; the table list and
    // table rows (after emptying the whole schema list).
    void DatabaseTriggers();
    void DatabaseTables();
    void DatabaseViews();
    // Rebuilds ArrayRelationen: the foreign keys of every table, then the stored
    // relations of a file of this name.
    void DatabaseForeignKeys();
    // "<count> Records" for the table, empty for none or a failed count.
    QString RecordCount(const QString& table);
    // The table's field list text; with addRows its field rows go under the row
    // being expanded. The master answers the empty text (and logs why) when a
    // name, type or default holds a TAB, CR or LF that the text cannot carry.
    QString DatabaseFieldsMaster(const QString& table, bool addRows);
    QString DatabaseFields(const QString& table, bool addRows, bool* fitsFieldList = nullptr);
    // Appends the table's index rows under the row being expanded.
    void DatabaseIndexes(const QString& table);
    // The column at position 1 of the table's primary key; empty for none.
    QString DatabaseGetPrimaryKey(const QString& table);
    // Collapses and expands the table's row, so its children are read again.
    void ReloadFieldsFromTablename(const QString& table);
    // Whether the schema list shows more than 8 of the outside product's tables.
    bool IsVARNOdatabase();
    // Drop the selected schema row's table, index or view after a question.
    void DeleteTable();
    void DeleteIndex();
    void DeleteView();
    // A sample CREATE VIEW text for the table, for the view editor.
    QString ViewExampleSQL(const QString& table);

    // The schema list with its row and cell operations (the form creates
    // ListboxTabellen as a SchemaListBox).
    SchemaListBox* schemaList() const;
    void ListboxTabellen_ExpandRow(int row);
    // Sets the schema buttons, IsEditable and New Record from the selected row.
    void ListboxTabellen_Change();
    bool ListboxTabellen_KeyDown(const QString& key);
    // The legend swatches take their marker colours.
    void RoundRectangle1_Open();
    void RoundRectangle2_Open();
    void RoundRectangle3_Open();
    void RoundRectangle4_Open();
    void RoundRectangle5_Open();

    // ---- Statements and error check (database/windowdelvorant_statements.cpp) -

    RecordSetPtr SQLSelect(const QString& sql);
    bool SQLExecute(const QString& sql, const QString& place);
    RecordSetPtr SQLTableSchema();
    // True when the connection's last call succeeded; otherwise one entry goes to
    // the error log and the answer is false.
    bool IsNotDatabaseErrorSQlite(SQLiteDatabase& db, const QString& place, const QString& sql);
    QString GetTableWithQuotes(const QString& name) const;
    QString GetDatabaseName() const override;

    // ---- Menu handlers (mainwindow/windowdelvorant.cpp) -----------------------

    bool _FileCloseWindow_Action();

protected:
    // The window's close request: ends a pending edit, closes the connection and
    // lets the window go.
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    enum Anchor { L = 1, T = 2, R = 4, B = 8 };
    struct Placement
    {
        QWidget* widget;
        QRect form; // position and size in the 1280 x 800 form
        int anchors;
    };

    struct Controls
    {
        QTreeWidget* ListboxTabellen = nullptr;
        QTableView* ListboxDaten = nullptr;
        CustomTabPanelTabs* TabPanelRelationen = nullptr;
        QPushButton* BevelButtonEditLinks = nullptr;
        QTableView* ListboxDatenSubrecords = nullptr;
        QToolBar* ToolbarDelvorant = nullptr;
        QFrame* Separator1 = nullptr;
        QFrame* Separator2 = nullptr;
        QPushButton* BevelButtonCreateTable = nullptr;
        QPushButton* BevelButtonCreateIndex = nullptr;
        MySearchControl* SearchControlSQLdaten = nullptr;
        MySearchControl* SearchControlSQLsubdaten = nullptr;
        QPushButton* BevelButtonSpeed = nullptr;
        QPushButton* BevelButtonSubSpeed = nullptr;
        QPushButton* BevelButtonCreateView = nullptr;
        QPushButton* BevelButtonExport = nullptr;
        QPushButton* BevelButtonQuery = nullptr;
        QPushButton* BevelButtonCreateField = nullptr;
        QPushButton* BevelButtonCreateTrigger = nullptr;
        QPushButton* BevelButtonDumpTable = nullptr;
        QPushButton* BevelButtonChange = nullptr;
        RoundRectangle* RoundRectangle1 = nullptr;
        QLabel* Label1 = nullptr;
        QLabel* Label2 = nullptr;
        RoundRectangle* RoundRectangle2 = nullptr;
        QLabel* Label3 = nullptr;
        RoundRectangle* RoundRectangle3 = nullptr;
        QLabel* Label4 = nullptr;
        RoundRectangle* RoundRectangle4 = nullptr;
        QLabel* Label5 = nullptr;
        RoundRectangle* RoundRectangle5 = nullptr;
        QPushButton* BevelButtonDuplicateTable = nullptr;
        QPushButton* BevelButtonImportTable = nullptr;
        QPushButton* BevelButtonUnused = nullptr;
        QPushButton* BevelButtonPrint = nullptr;
        std::unique_ptr<qvListboxPrinter> qvListboxPrinter1;
        QPushButton* BevelButtonRecords = nullptr;
        QPushButton* BevelButtonSubRecords = nullptr;
        QPushButton* BevelButtonReport = nullptr;
        ClassButtons* BevelButtonNewRecord = nullptr;
        ClassButtons* BevelButtonDeleteRecord = nullptr;
    };

    // Form building (mainwindow/windowdelvorant_form.cpp).
    void Layout();
    void CreateControls();
    void place(QWidget* widget, const QRect& form, int anchors);
    // Puts every control where its anchors keep it at the form area's size.
    void followResize();
    void Event_Open();
    void Event_Paint(QPainter& painter);
    void AddMenuHandlers();

    // Empties the data grid's rows (it has no rows until grids are loaded).
    void clearGridRows(QTableView* grid);
    // Whether another main window has this file connected.
    bool fileOpenInAnotherWindow(const QString& path) const;
    void setTitleFromFile(const QString& path);

    Controls c_;
    std::vector<Placement> placements_;
    // A close requested while a progress sheet runs; it follows when the sheet ends.
    bool closePending_ = false;
};
