#pragma once

#include "app/databasenamesource.h"
#include "mainwindow/grids/gridmodel.h"
#include "platform/recordset.h"
#include "platform/sqlitedatabase.h"
#include "platform/stringlist.h"

#include <QMainWindow>
#include <QPointer>
#include <QRect>
#include <QString>
#include <functional>
#include <memory>
#include <vector>

class QFrame;
class QMimeData;
class QLabel;
class QPainter;
class QPushButton;
class QTableView;
class QToolBar;
class QTreeWidget;
class ClassButtons;
class DataGrid;
class CustomTabPanelTabs;
class MySearchControl;
class qvListboxPrinter;
class SchemaListBox;
class RoundRectangle;
struct ImportDescriptor;
struct ExportDescriptor;
struct GridExportOutcome;
namespace TableCopyTexts {
struct CopyDescriptor;
}
namespace RelationTexts {
struct Choice;
struct Columns;
}
namespace SchemaTexts {
struct TableShape;
}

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
    // The same cell as the grid stores it, kind and bytes: what the record is
    // compared with before the edit is written, and what a refusal puts back.
    GridResult::StoredCell ListCellOldStored;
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
    GridResult::StoredCell ListCellOldSubStored;
    RecordSetPtr CurrentRecordSet;
    StringList ArrayReportXML;
    StringList ArrayReportTable;
    bool ReportChanged = false;
    RecordSetPtr CurrentRecordSubSet;

    // ---- Controls of the form --------------------------------------------------

    QTreeWidget* ListboxTabellen() const { return c_.ListboxTabellen; }
    DataGrid* ListboxDaten() const { return c_.ListboxDaten; }
    CustomTabPanelTabs* TabPanelRelationen() const { return c_.TabPanelRelationen; }
    QPushButton* BevelButtonEditLinks() const { return c_.BevelButtonEditLinks; }
    DataGrid* ListboxDatenSubrecords() const { return c_.ListboxDatenSubrecords; }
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
    // prompt closes the window. A damaged file, and one the engine can only read,
    // is opened read-only, with one error-log entry that says why.
    bool DatabaseOpen(const QString& file);
    // Creates the file (replacing an existing one), encrypted when a key is given.
    bool DatabaseNew(const QString& file);
    void DatabaseClose();

    // Quitting asks every window before it closes any. Asks what becomes of the
    // transaction the user left open in this window and keeps the answer for the
    // close that follows; true when there is none to ask about. False on Cancel:
    // nothing is kept, and the transaction stays open.
    bool askBeforeClosing();
    // Drops the answer askBeforeClosing kept, when the quit does not go on.
    void forgetCloseAnswer();

    // ---- Index, view and trigger dialogs: buttons and double-click -------------
    // (mainwindow/windowdelvorant_schemaactions.cpp; the double-click in
    // mainwindow/windowdelvorant_schemalist.cpp; the reload in
    // database/windowdelvorant_open.cpp)

    // Closes and reopens the database file to read its schema again. Unlike a
    // first open it keeps CurrentTable and CurrentSubTable. While the user's own
    // transaction is open the connection stays, and the schema is read in it.
    bool DatabaseReload();
    void BevelButtonCreateIndex_Action();
    void BevelButtonCreateView_Action();
    void BevelButtonCreateTrigger_Action();
    void ListboxTabellen_DoubleClick();
    // Binds the buttons and the double-click above to their controls.
    void bindIndexAndViewActions();

    // ---- Schema list: readers, relations, drops, example view -----------------
    // (database/windowdelvorant_schema.cpp, _fields.cpp, _relations.cpp,
    // _drops.cpp, _viewsql.cpp; the list's handlers in
    // mainwindow/windowdelvorant_schemalist.cpp)

    // Refill the trigger lists; the view lists and view rows; the table list and
    // table rows (after emptying the whole schema list).
    void DatabaseTriggers();
    void DatabaseTables();
    void DatabaseViews();
    // Reads the whole schema picture again as an open does: trigger lists, table
    // rows, view rows and the relation list. After a change to the schema, rebuilding
    // only the table rows would drop the view rows from the list.
    void DatabaseSchemaRebuild();
    // Rebuilds ArrayRelationen: the foreign keys of every table, then the stored
    // relations of a file of this name.
    void DatabaseForeignKeys();
    // "<count> Records" for the table, empty for none or a failed count.
    QString RecordCount(const QString& table);
    // Counts the records of the schema list's table rows again, in place (the
    // list keeps its expanded rows and its selection), after the window itself
    // added or removed records: every table, or only `table` when no other one
    // can have changed.
    void refreshRecordCounts(const QString& table = QString());
    // After a typed statement ran in either grid: the counts follow when it
    // changed records since `changesBefore` (the connection's total then), or
    // ended the transaction that was open before it, whose rollback can bring
    // records back or take them away.
    void refreshRecordCountsAfter(qint64 changesBefore, bool transactionBefore);
    // The kind of the table, view or index that holds the name in the file ("table",
    // "view" or "index"), letter case ignored (the engine's own rule for names);
    // empty when none does, and also when the file cannot be read, which the
    // caller's own statement then reports.
    QString SchemaNameKind(const QString& name);
    // The table's field list text; with addRows its field rows go under the row
    // being expanded. The master answers the empty text (and logs why) when a
    // name, type or default holds a TAB, CR or LF that the text cannot carry.
    QString DatabaseFieldsMaster(const QString& table, bool addRows);
    QString DatabaseFields(const QString& table, bool addRows, bool* fitsFieldList = nullptr);
    // What a copy of the table needs besides its field list: whether it is a
    // WITHOUT ROWID table, whether it is STRICT and its generated columns'
    // expressions, read from its definition. A view has none of them. False (and
    // logged) when it cannot be read.
    bool DatabaseTableShape(const QString& table, SchemaTexts::TableShape& shape);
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

    // ---- VARNO import: a mirrored table's records on double-click
    // (varnoimport/windowdelvorant_varnoreload.cpp)

    // Fetches the records of the table at the schema list's row from the VARNO
    // server into the window's database, reopens the file and selects the row at
    // that position again.
    void VARNOLiveReload(int row);

    // ---- Create Table and Create Field (mainwindow/windowdelvorant_createtable.cpp)

    // Opens the table editor and runs the statement it answers.
    void BevelButtonCreateTable_Action();
    // Opens the column editor for the selected row's table and runs its statement.
    void BevelButtonCreateField_Action();

    // ---- Drops on the schema list and Import Table
    // (mainwindow/windowdelvorant_schemadrop.cpp)

    // Whether the schema list takes a drop: a file of the import types, judged
    // by the first file of the drop alone.
    bool ListboxTabellen_AcceptsDrop(const QMimeData* data) const;
    // Imports the first file of the drop, once the drop itself has ended.
    void ListboxTabellen_DropObject(const QMimeData* data);
    // Asks for any file and imports it.
    void BevelButtonImportTable_Action();

    // ---- Text import (transfer/windowdelvorant_import.cpp) --------------------

    // Imports a text file into a new table through the import dialog, or runs it
    // as SQL when it begins with "CREATE TABLE ".
    void DropImportData(const QString& file);
    // Creates the descriptor's table and inserts the file's records, under the
    // progress sheet; the file's line end and delimiter as found before the dialog.
    void ImportTextRun(const QString& file, const ImportDescriptor& descriptor,
                       const QString& lineEnd, QChar delimiter);

    // ---- Table dump (transfer/windowdelvorant_dump.cpp) ------------------------

    // "Dump Table...": the current table, with the statement of the SQL field,
    // into a file the user chooses.
    void BevelButtonDumpTable_Action();
    // Writes the table's CREATE statement and one INSERT statement per record of
    // sql (the whole table when empty) into file. The file takes the place of an
    // existing one only when the whole dump was written; true then. Otherwise the
    // old file stays and failure says why; a failed statement is also in the
    // error log. sql must be one statement that reads rows: any other is refused
    // before it runs.
    bool DatabaseDumpTableFile(const QString& table, const QString& sql, const QString& file,
                               QString* failure = nullptr);
    void bindDumpTable();

    // ---- Bulk value change (tools/windowdelvorant_change.cpp) -----------------

    // "Change Field Data...": sets one column of the current table in every grid
    // row, or in the selected ones, to the value the change dialog describes.
    void BevelButtonChange_Action();
    void bindChangeAction();

    // ---- Table copy: table drag, drop and Duplicate Table
    // (transfer/windowdelvorant_tablecopy.cpp)

    // The drag data of a table or view row of the schema list (a top-level row);
    // none for any other row. Remembers this window as the drag's source.
    std::unique_ptr<QMimeData> ListboxTabellen_DragRow(int row);
    // Copies the table a drag record names from the window the drag started in
    // into this window's database, through the copy dialog.
    void DropCopyTable(const QByteArray& dragData);
    // The copy after the dialog: creates the table and, when asked for, copies the
    // rows of sourceTable from DraggedWindowDelvorant in the same transaction,
    // under the progress sheet; a cancelled copy leaves no table. Inside a
    // transaction the user began it nests and ends nothing of it; rows from
    // another file are refused there with a note, since that file cannot be
    // attached inside a transaction.
    void TableCopyRun(const QString& sourceTable, const TableCopyTexts::CopyDescriptor& descriptor);
    // Copies the selected table within this window's database.
    void BevelButtonDuplicateTable_Action();
    void bindTableCopy();

    // ---- Grid export and record counts (transfer/windowdelvorant_export.cpp) --

    // "Export...": the main grid through the export dialog into a file.
    void BevelButtonExport_Action();
    // Writes every row of the grid, as shown, into a file chosen in the save
    // dialog; the columns of a result wider than those the grid fills are read
    // from its statement again, or, where it cannot run again, named in a note as
    // left out. The table name only proposes the file name. False when nothing was
    // exported: no rows, a cancelled dialog, or a file that could not be written
    // (the user is told, and an existing file of that name stays as it was).
    bool ListboxDataExport(DataGrid* grid, const QString& table);
    // Tells the user how writing the export file went; false when it was not written.
    bool reportExport(const GridExportOutcome& outcome, const ExportDescriptor& descriptor);
    // The record-count buttons show their grid's data size, their help tag.
    void BevelButtonRecords_Action();
    void BevelButtonSubRecords_Action();
    void bindExportActions();

    // ---- Statements and error check (database/windowdelvorant_statements.cpp) -

    RecordSetPtr SQLSelect(const QString& sql);
    bool SQLExecute(const QString& sql, const QString& place);
    // As SQLExecute, for a statement the program built: a text that holds more
    // than one statement runs nothing, fails and is logged.
    bool SQLExecuteSingle(const QString& sql, const QString& place);
    RecordSetPtr SQLTableSchema();
    // True when the connection's last call succeeded; otherwise one entry goes to
    // the error log and the answer is false.
    bool IsNotDatabaseErrorSQlite(SQLiteDatabase& db, const QString& place, const QString& sql);
    // Rolls back the connection's open transaction. A ROLLBACK that fails is
    // logged under the place and run once more; true when no transaction is left
    // open (a second failure is logged as well).
    bool rollbackChecked(const QString& place);
    QString GetTableWithQuotes(const QString& name) const;
    QString GetDatabaseName() const override;

    // ---- Data grids (mainwindow/grids/) ----------------------------------------

    // Runs the statement and shows its whole result in the main grid on behalf of
    // the table; a failure goes to the error log and the previous rows stay.
    void DatabaseDaten(const QString& table, const QString& sql);
    // Hides a grid (and its scroll bars) while it is filled, and shows it again.
    void AllowRedraw(QWidget* control, bool allow, QTableView* list);
    // Empties the main grid, its two buttons and its SQL field.
    void ListboxTableReset();
    void SearchControlSQLdaten_Suche();
    // Loads the main grid again after the program changed records or relations:
    // with the SQL field's statement when it is one statement that only reads
    // rows, otherwise with the current table's own "SELECT * FROM" (nothing
    // without a current table), so that a typed write never runs a second time.
    void DatabaseDatenReload();
    // After an operation of the window that can give records new rowids (vacuum,
    // encrypt, decrypt): loads both grids again as the window shows them, so
    // that no row keeps a rowid from before. The main grid reloads as
    // DatabaseDatenReload does; the rows that were selected are selected again
    // where the reloaded row at their place shows the same texts, with the
    // related rows of the chosen relation tab below.
    // A grid loaded by the second SQL field's own statement, with no row
    // selected, runs that statement again when it only reads rows.
    void reloadShownGrids();
    // The related-records grid's twin of DatabaseDaten, for CurrentSubTable. With
    // withRowid the program's own statement runs as that function writes it for
    // the table's rowid name, fetching each record's rowid first and out of sight,
    // so that its rows can be edited in place; the SQL field shows sql.
    void DatabaseRelationExecute(const QString& sql,
                                 const std::function<QString(const QString&)>& withRowid = {});
    void ListboxSubtableReset();
    void SearchControlSQLsubdaten_Suche();
    // One relation tab per table related to the table, the first one chosen.
    void RebuildRelationTabs(const QString& table);
    void ListboxDaten_Change();

    // Related records (mainwindow/grids/windowdelvorant_relatedrecords.cpp).

    // Which record of the current table a main-grid row stands for: the values in
    // the result columns named like the key columns (every column of the primary
    // key, else "rowid"), else the row's kept rowid under the name the grid read
    // it by. A key over several columns is found by the kept rowid first, and
    // only by all of its columns together otherwise: one of them alone names many
    // records. Not found when the row carries neither; `untold` then says why.
    struct RowKey
    {
        QStringList values;
        QStringList columns;
        bool found = false;
        QString untold;
    };
    RowKey selectedRowKey() const;
    // Loads into the second grid the rows of relatedTable that belong to the row
    // through the last relation joining the two tables. A row that does not tell
    // its record loads none, and the error log says why.
    void DatabaseRelation(const QString& table, const RowKey& rowKey, const QString& relatedTable);
    // The columns the chosen relation joins; for a foreign key all its pairs, as
    // the engine lists them.
    RelationTexts::Columns relationColumns(const RelationTexts::Choice& choice);
    void TabPanelRelationen_TabChanged();
    // "Foreign Keys...": the relation editor, then a reload so the tabs follow.
    void BevelButtonEditLinks_Action();
    // The button is enabled only while the window's connection is connected to
    // its file; opening, creating and closing the file call this.
    void updateEditLinksEnabled();
    // Removes the stored records of that database from ArrayRelationen; the
    // foreign-key records stay (database/windowdelvorant_relations.cpp).
    void RelationsDelete(const QString& databaseName);

    // In-place editing: remember the text when an editor opens, write a changed
    // text back when it closes (mainwindow/grids/windowdelvorant_gridedit.cpp).
    void ListboxDaten_CellGotFocus(DataGrid* grid, int row, int column);
    void ListboxDaten_CellLostFocus(DataGrid* grid, int row, int column);
    void ListboxDatenSubrecords_CellGotFocus(DataGrid* grid, int row, int column);
    void ListboxDatenSubrecords_CellLostFocus(DataGrid* grid, int row, int column);

    // Keys and mouse of both grids (mainwindow/grids/windowdelvorant_gridkeys.cpp).
    bool ListboxDaten_CellKeyDown(DataGrid* grid, int row, int column, const QString& key);
    bool ListboxDaten_KeyDown(DataGrid* grid, const QString& key);
    bool ListboxDaten_CellClick(DataGrid* grid, int row, int column, int x, int y);
    void ListboxDaten_DoubleClick(DataGrid* grid);
    bool ListboxDatenSubrecords_CellKeyDown(DataGrid* grid, int row, int column, const QString& key);
    bool ListboxDatenSubrecords_KeyDown(DataGrid* grid, const QString& key);
    bool ListboxDatenSubrecords_CellClick(DataGrid* grid, int row, int column, int x, int y);

    // Cell painting (mainwindow/grids/windowdelvorant_gridpaint.cpp). The painter's
    // origin is the cell's top left corner; a row past the last one is the empty
    // area below the rows.
    bool ListboxDaten_CellBackgroundPaint(QPainter& g, int row, int column, int width, int height);
    bool ListboxDaten_CellTextPaint(QPainter& g, int row, int column, int x, int y);
    bool ListboxDatenSubrecords_CellBackgroundPaint(QPainter& g, int row, int column, int width,
                                                    int height);
    bool ListboxDatenSubrecords_CellTextPaint(QPainter& g, int row, int column, int x, int y);

    // New and deleted records (mainwindow/grids/windowdelvorant_records.cpp).
    void BevelButtonNewRecord_MouseAction();
    void BevelButtonDeleteRecord_MouseAction();

    // ---- Window menu, backup, SQL script and printing --------------------------
    // (mainwindow/windowdelvorant_menu.cpp, database/windowdelvorant_backup.cpp)

    // The ten menu items this window serves. Each answers true: the item was
    // handled, also after a No, a cancelled prompt or a failure (which is in the
    // error log).
    bool _ToolsVacuum_Action();
    bool _ToolsSQLExecute_Action();
    bool _FileCloseWindow_Action();
    bool _ToolsDecryptDatabase_Action();
    bool _ToolsEncryptDatabase_Action();
    bool _ToolsOptimize_Action();
    bool _ToolsBackup_Action();
    bool _ToolsPragmas_Action();
    bool _PrintSubtable_Action();
    bool _PrintTable_Action();
    // "Print...": the main grid, once a table is chosen.
    void BevelButtonPrint_Action();
    // Writes a verified copy of the database (encrypted with a key of its own when
    // one is given) into a file the user chooses, never the database file itself.
    void DatabaseBackup();
    // Runs the script of the script sheet as one transaction, then re-reads the tables.
    void DatabaseExecute();
    // Runs `work`, an engine call that reports no progress of its own, under the
    // progress sheet in busy mode with the status line `label`: the sheet is drawn
    // before the call and keeps moving while the engine works on this window's
    // connection. The sheet is closed when `work` returns. While another window's
    // operation holds the sheet, nothing runs, the user hears a beep, and the
    // answer is false. With `offerCancel` the sheet shows Cancel, and a press
    // stops the engine's work with code 9 (SQLITE_INTERRUPT).
    bool runUnderBusySheet(const QString& label, const std::function<void()>& work,
                           bool offerCancel = false);
    // After Vacuum, Encrypt and Decrypt, which can give records new rowids: both
    // grids are loaded again as shown (reloadShownGrids), while the file is
    // connected.
    void reloadAfterRenumbering();

    // ---- Query analysis (mainwindow/grids/windowdelvorant_analysis.cpp) --------

    // The query-time buttons: the engine's plan for the grid's statement and the
    // index statistics of its table, in one note.
    void BevelButtonSpeed_Action();
    void BevelButtonSubSpeed_Action();
    // Explains sql and gathers the statistics of table; the statistics are
    // gathered inside a transaction, or a savepoint of an open one, that is rolled
    // back, so the database is left as it was. Should the rollback to the
    // savepoint fail, the whole transaction is rolled back, the user's pending
    // changes with it. A beep only when sql is empty.
    void QueryAnalysis(const QString& sql, const QString& table, const QString& place);
    void bindQueryAnalysis();

    // ---- Query builder (mainwindow/windowdelvorant_query.cpp) ------------------

    // "Query Editor...": the query builder on the current table; its SELECT goes
    // into the SQL field and the grid.
    void BevelButtonQuery_Action();
    void bindQueryEditor();
    // The statement to run for `sql` on `table` with the rowid read first under
    // rowidName, when the query builder generated exactly that text for that
    // table; the empty text for any other statement.
    QString builtQueryWithRowid(const QString& table, const QString& sql,
                                const QString& rowidName) const;

    // ---- Reports (mainwindow/windowdelvorant_report.cpp) ------------------------

    // The stored report definition of the table (letter case ignored), or empty.
    QString ReportGet(const QString& table) const;
    // Stores the table's definition in place of its old one, or appends it.
    void ReportSet(const QString& table, const QString& xml);
    // "Report...": the report designer on the grid's records and the table's
    // stored definition; a changed definition is stored again.
    void BevelButtonReport_Action();
    void BevelButtonReport_Open();
    void bindReport();

protected:
    // The window's close request: ends a pending edit, asks about a transaction
    // the user left open, closes the connection and lets the window go.
    void closeEvent(QCloseEvent* event) override;
    // At closing: asks whether the connection's open transaction, begun by the
    // user, is committed or rolled back, and does it; an answer askBeforeClosing
    // kept is taken instead of asking. False on Cancel, and when a COMMIT asked
    // for fails with the transaction still open: the transaction stays open and
    // the window must not close.
    bool endOpenTransaction();
    // The question about the user's open transaction: Yes, No or Cancel.
    int askAboutOpenTransaction();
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
        DataGrid* ListboxDaten = nullptr;
        CustomTabPanelTabs* TabPanelRelationen = nullptr;
        QPushButton* BevelButtonEditLinks = nullptr;
        DataGrid* ListboxDatenSubrecords = nullptr;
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

    // What a grid's rows are written through: the table, the name under which
    // its rowid is read, and its INTEGER PRIMARY KEY column (the rowid under its
    // own name), when it has one.
    struct GridTarget
    {
        QString table;
        QString rowidName;
        QString rowidColumn;
        bool hasRowid = false;
        // Columns of the table's primary key, and their names in the key's order.
        int keyColumns = 0;
        QStringList keyColumnNames;
        // Columns that "*" reads, and whether the rowid fits beside them in one
        // result: a table as wide as the engine allows leaves it no room.
        int columns = 0;
        bool rowidFits = true;
        // The names of the columns that "*" reads, in order.
        QStringList columnNames;
    };
    GridTarget gridTarget(const QString& table);
    // Runs a grid's statement and, on success, replaces the grid's result; false
    // when the grid was left as it was. A statement that runs for long can be
    // stopped from the progress sheet: the grid then holds the rows read until
    // then (none when none were), the user gets one note, and the answer is true.
    // withRowid, when not empty and the table has a rowid, is what runs instead:
    // the statement with the rowid fetched first, kept by the rows out of sight.
    bool loadGrid(DataGrid* grid, const GridTarget& target, const QString& sql,
                  const QString& withRowid, const QString& place, QPushButton* speedButton,
                  QPushButton* recordsButton, RecordSetPtr& keep);
    // Whether the statement reads the target table once, and no other table,
    // without grouping its rows: then its rows are the table's records.
    bool readsOnlyRecordsOf(const GridTarget& target, const QString& sql);
    // The shared in-place editing rules of both grids.
    // `table` is the table written to; `loaded` what the grid's rows were loaded for.
    void cellLostFocus(DataGrid* grid, int row, int column, const QString& old,
                       const GridResult::StoredCell& oldStored, MySearchControl* sqlField,
                       const QString& table, const GridTarget& loaded, const QString& place);
    bool cellKeyDown(DataGrid* grid, int row, int column, const QString& key);
    bool gridKeyDown(DataGrid* grid, const QString& key);
    bool cellBackgroundPaint(DataGrid* grid, bool mainGrid, QPainter& g, int row, int column,
                             int width, int height);
    bool cellTextPaint(DataGrid* grid, bool mainGrid, QPainter& g, int row, int column, int x, int y);
    // A note when an edit is opened on a cell that cannot be written back.
    void explainReadOnlyCell(DataGrid* grid, int row, int column);
    // Why the grid's rows carry no rowids to find their records by.
    QString withoutRowidExplanation(const DataGrid* grid);
    // Runs `work` once the cell editor being closed is gone: a modal note shown
    // while the grid commits an editor runs an event loop that deletes the
    // editor under the grid. Nothing runs once the window or its file is closed.
    void afterEditorClosed(std::function<void()> work);
    // Writes a changed cell back to its record, after checking that the record
    // still holds what the row shows, `old` in the edited cell; `table` is the
    // table's name. What the user is to learn is queued with afterEditorClosed.
    void writeCell(DataGrid* grid, int row, int column, const GridResult::StoredCell& old,
                   const QString& table, const GridTarget& loaded, const QString& place);
    // A column name as a statement writes it: bare when it can stand so.
    QString columnSql(const QString& name) const;
    // The user asked to edit a cell that its load left closed.
    void refusedEdit(DataGrid* grid, int row, int column);
    void bindGrids();
    void bindRelations();
    // Whether another main window has this file connected.
    bool fileOpenInAnotherWindow(const QString& path) const;
    // Whether two paths name the same file, whatever way each was written.
    static bool sameFile(const QString& a, const QString& b);
    void setTitleFromFile(const QString& path);
    // After a connect: looks at the file before anything is written, then switches
    // to multi-user mode, or leaves the connection read-only (reconnected so, for
    // a damaged file) and logs why. False when the read-only reconnect failed.
    bool checkBeforeWriting(SQLiteDatabase& db, const QString& place);

    Controls c_;
    std::vector<Placement> placements_;
    GridTarget mainTarget_;
    GridTarget subTarget_;
    // A close requested while a progress sheet runs; it follows when the sheet ends.
    bool closePending_ = false;
    // The answer about the user's open transaction that a quit asked for before
    // closing the window: QMessageBox::Yes or No, NoButton when none is kept.
    int closeAnswer_ = 0;

    // SQLExecute and SQLExecuteSingle (database/windowdelvorant_statements.cpp).
    // With `cancelled` given the text can be stopped from the progress sheet once
    // it runs for long; a stop is rolled back like a failure, is not logged, and
    // sets *cancelled.
    bool execute(const QString& sql, const QString& place, bool single,
                 bool* cancelled = nullptr);

    // Table copy (transfer/windowdelvorant_tablecopy.cpp).
    QByteArray tableDragRecord(int row);
    bool copySourceAvailable(const QString& sourceFile);
    // The columns "SELECT *" gives for a table of the connection's database or of
    // an attached one (schema); none when it cannot be read.
    QStringList sourceColumns(const QString& schema, const QString& table);
    // Whether the copy's rows come from another file, attached for the copy.
    bool copyAttachesSource() const;
    // Whether the table or view is in the connection's database or an attached
    // one (schema): 1 yes, 0 no, -1 when that could not be read (logged).
    int copySourceExists(const QString& schema, const QString& table);
    // The new table and, when asked for, its rows, in one transaction, or in a
    // savepoint inside the user's own. A copy that fails or is cancelled at any
    // step leaves nothing.
    void copyTable(const QString& sourceTable, const TableCopyTexts::CopyDescriptor& descriptor);
    // The rows after the new table; false when the copy is to be undone
    // (cancelled, or the rows failed).
    bool copyTableRows(const QString& sourceTable, const TableCopyTexts::CopyDescriptor& descriptor,
                       const QString& schema, bool nested);

    // Query builder: the last statement it generated, the table it was built
    // for and that statement's form with the rowid first, for a given rowid name.
    struct BuiltQuery
    {
        QString table;
        QString sql;
        std::function<QString(const QString& rowidName)> withRowid;
    };
    BuiltQuery builtQuery_;
};
