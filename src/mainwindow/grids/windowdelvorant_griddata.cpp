#include "mainwindow/windowdelvorant.h"

#include "app/drawing.h"
#include "app/helpers.h"
#include "app/statementwatch.h"
#include "app/windowerrorlog.h"
#include "controls/classbuttons.h"
#include "controls/customtabpaneltabs.h"
#include "controls/maskedpicture.h"
#include "controls/mysearchcontrol.h"
#include "database/sqltext.h"
#include "mainwindow/grids/datagrid.h"
#include "mainwindow/grids/gridmodel.h"
#include "mainwindow/grids/recordcheck.h"
#include "mainwindow/grids/relationtexts.h"

#include <sqlcipher/sqlite3.h>

#include <QElapsedTimer>
#include <QHash>
#include <QMap>
#include <QHeaderView>
#include <QPushButton>
#include <QScrollBar>
#include <QSet>
#include <new>
#include <utility>

// Loading results into the two data grids, emptying them, the relation tabs that
// follow a load and the main grid's selection.

namespace {

bool sameName(const QString& a, const QString& b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

} // namespace

void WindowDelvorant::bindGrids()
{
    DataGrid* main = c_.ListboxDaten;
    DataGrid* sub = c_.ListboxDatenSubrecords;

    main->onCellGotFocus = [this, main](int r, int c) { ListboxDaten_CellGotFocus(main, r, c); };
    main->onCellLostFocus = [this, main](int r, int c) { ListboxDaten_CellLostFocus(main, r, c); };
    main->onCellKeyDown = [this, main](int r, int c, const QString& k) {
        return ListboxDaten_CellKeyDown(main, r, c, k);
    };
    main->onKeyDown = [this, main](const QString& k) { return ListboxDaten_KeyDown(main, k); };
    main->onCellClick = [this, main](int r, int c, int x, int y) {
        return ListboxDaten_CellClick(main, r, c, x, y);
    };
    main->onDoubleClick = [this, main]() { ListboxDaten_DoubleClick(main); };
    main->onCellBackgroundPaint = [this](QPainter& g, int r, int c, int w, int h) {
        return ListboxDaten_CellBackgroundPaint(g, r, c, w, h);
    };
    main->onCellTextPaint = [this](QPainter& g, int r, int c, int x, int y) {
        return ListboxDaten_CellTextPaint(g, r, c, x, y);
    };
    main->onChange = [this]() { ListboxDaten_Change(); };
    main->onRefusedEdit = [this, main](int r, int c) { refusedEdit(main, r, c); };

    sub->onCellGotFocus = [this, sub](int r, int c) { ListboxDatenSubrecords_CellGotFocus(sub, r, c); };
    sub->onCellLostFocus = [this, sub](int r, int c) {
        ListboxDatenSubrecords_CellLostFocus(sub, r, c);
    };
    sub->onCellKeyDown = [this, sub](int r, int c, const QString& k) {
        return ListboxDatenSubrecords_CellKeyDown(sub, r, c, k);
    };
    sub->onKeyDown = [this, sub](const QString& k) { return ListboxDatenSubrecords_KeyDown(sub, k); };
    sub->onCellClick = [this, sub](int r, int c, int x, int y) {
        return ListboxDatenSubrecords_CellClick(sub, r, c, x, y);
    };
    sub->onCellBackgroundPaint = [this](QPainter& g, int r, int c, int w, int h) {
        return ListboxDatenSubrecords_CellBackgroundPaint(g, r, c, w, h);
    };
    sub->onCellTextPaint = [this](QPainter& g, int r, int c, int x, int y) {
        return ListboxDatenSubrecords_CellTextPaint(g, r, c, x, y);
    };
    sub->onRefusedEdit = [this, sub](int r, int c) { refusedEdit(sub, r, c); };

    connect(c_.SearchControlSQLdaten, &MySearchControl::Suche, this,
            &WindowDelvorant::SearchControlSQLdaten_Suche);
    connect(c_.SearchControlSQLsubdaten, &MySearchControl::Suche, this,
            &WindowDelvorant::SearchControlSQLsubdaten_Suche);
    connect(c_.BevelButtonNewRecord, &ClassButtons::MouseAction, this,
            &WindowDelvorant::BevelButtonNewRecord_MouseAction);
    connect(c_.BevelButtonDeleteRecord, &ClassButtons::MouseAction, this,
            &WindowDelvorant::BevelButtonDeleteRecord_MouseAction);
}

WindowDelvorant::GridTarget WindowDelvorant::gridTarget(const QString& table)
{
    GridTarget target;
    target.table = table;
    SQLiteDatabase& db = *MyDatabaseSQlite;
    if (table.isEmpty() || !db.isConnected())
        return target;

    RecordSetPtr kind = db.selectSQL(
        QStringLiteral("SELECT type FROM sqlite_master WHERE name = ? COLLATE NOCASE"), {table});
    if (!kind || kind->eof() || kind->idxField(1).stringValue() != QLatin1String("table"))
        return target;
    kind->close();

    // Every column takes its name from the rowid, generated and hidden ones too,
    // which pragma_table_info leaves out.
    QStringList columns;
    QStringList keyColumns;
    QMap<qint64, QString> keyOrder;
    RecordSetPtr info = db.selectSQL(
        QStringLiteral("SELECT name, pk, hidden FROM pragma_table_xinfo(?)"), {table});
    for (; info && !info->eof(); info->moveNext()) {
        columns << info->idxField(1).stringValue();
        if (info->idxField(2).integerValue() > 0) {
            keyColumns << info->idxField(1).stringValue();
            keyOrder.insert(info->idxField(2).integerValue(), info->idxField(1).stringValue());
        }
        // The hidden columns of a virtual table stay out of "*".
        if (info->idxField(3).integerValue() != 1) {
            ++target.columns;
            target.columnNames << info->idxField(1).stringValue();
        }
    }

    target.keyColumns = int(keyColumns.size());
    target.keyColumnNames = keyOrder.values();
    // The engine refuses a result wider than its column limit whole: a table
    // that wide has no room left for its rowid beside "*".
    target.rowidFits = target.columns < sqlite3_limit(db.handle(), SQLITE_LIMIT_COLUMN, -1);

    // The rowid under the first of its three names that no column has taken.
    for (const char* name : {"rowid", "_rowid_", "oid"}) {
        if (!columns.contains(QLatin1String(name), Qt::CaseInsensitive)) {
            target.rowidName = QLatin1String(name);
            break;
        }
    }
    if (target.rowidName.isEmpty())
        return target;
    // A table WITHOUT ROWID refuses the name.
    RecordSetPtr probe = db.selectSQL(QStringLiteral("SELECT ") + target.rowidName
                                      + QStringLiteral(" FROM ") + GetTableWithQuotes(table)
                                      + QStringLiteral(" LIMIT 0"));
    target.hasRowid = probe != nullptr;
    if (probe)
        probe->close();
    // A single-column primary key is the rowid under its own name only when the
    // engine reads it as the rowid: declared exactly INTEGER and not DESC, rules
    // that the table's text alone does not settle. Its program tells.
    if (target.hasRowid && keyColumns.size() == 1) {
        const QString key = keyColumns.first();
        RecordSetPtr program = db.selectSQL(
            QStringLiteral("EXPLAIN SELECT ") + (SqlText::isBareName(key) ? key : GetTableWithQuotes(key))
            + QStringLiteral(" FROM ") + GetTableWithQuotes(table) + QStringLiteral(" NOT INDEXED"));
        bool readsRowid = false;
        bool readsColumn = false;
        for (; program && !program->eof(); program->moveNext()) {
            const QString opcode = program->idxField(2).stringValue();
            readsRowid = readsRowid || opcode == QLatin1String("Rowid");
            readsColumn = readsColumn || opcode == QLatin1String("Column");
        }
        if (readsRowid && !readsColumn)
            target.rowidColumn = key;
    }
    return target;
}

bool WindowDelvorant::readsOnlyRecordsOf(const GridTarget& target, const QString& sql)
{
    SQLiteDatabase& db = *MyDatabaseSQlite;
    QList<qint64> ownPages;
    qint64 tablePage = -1;
    RecordSetPtr pages = db.selectSQL(
        QStringLiteral("SELECT type, rootpage FROM sqlite_master WHERE tbl_name = ? COLLATE NOCASE"),
        {target.table});
    for (; pages && !pages->eof(); pages->moveNext()) {
        const qint64 page = pages->idxField(2).integerValue();
        if (pages->idxField(1).stringValue() == QLatin1String("table"))
            tablePage = page;
        else
            ownPages << page;
    }
    if (tablePage <= 0)
        return false;

    // Grouped rows stand for several records each, even without an aggregate.
    // The statement's words tell, not its raw text: "group by" in a string or a
    // comment groups nothing.
    if (SqlText::holdsKeywords(sql, {"GROUP", "BY"}))
        return false;

    // The statement's program tells which tables it reads and whether it groups.
    // Each reference to the table opens one cursor on it, or on one of its
    // indexes; an index cursor that only finds rows for a table cursor (its rowid
    // seeks that cursor) belongs to the same reference.
    RecordSetPtr program = db.selectSQL(QStringLiteral("EXPLAIN ") + sql);
    if (!program)
        return false;
    QSet<qint64> tableCursors;
    QSet<qint64> indexCursors;
    QSet<qint64> tiedIndexCursors;
    QHash<qint64, qint64> rowidFromIndex; // register -> index cursor
    for (; !program->eof(); program->moveNext()) {
        const QString opcode = program->idxField(2).stringValue();
        const qint64 p1 = program->idxField(3).integerValue();
        const qint64 p2 = program->idxField(4).integerValue();
        const qint64 p3 = program->idxField(5).integerValue();
        if (opcode.startsWith(QLatin1String("Agg")) || opcode == QLatin1String("VOpen"))
            return false;
        if (opcode == QLatin1String("OpenRead") || opcode == QLatin1String("ReopenIdx")) {
            if (p3 != 0)
                return false; // another database file
            if (p2 == tablePage)
                tableCursors.insert(p1);
            else if (ownPages.contains(p2))
                indexCursors.insert(p1);
            else
                return false; // another table
        } else if (opcode == QLatin1String("IdxRowid") && indexCursors.contains(p1)) {
            rowidFromIndex.insert(p2, p1);
        } else if (opcode == QLatin1String("DeferredSeek") && indexCursors.contains(p1)
                   && tableCursors.contains(p3)) {
            tiedIndexCursors.insert(p1);
        } else if ((opcode == QLatin1String("SeekRowid") || opcode == QLatin1String("NotExists"))
                   && tableCursors.contains(p1) && rowidFromIndex.contains(p3)) {
            tiedIndexCursors.insert(rowidFromIndex.value(p3));
        }
    }
    const qsizetype references = tableCursors.size() + (indexCursors - tiedIndexCursors).size();
    return references <= 1;
}

bool WindowDelvorant::loadGrid(DataGrid* grid, const GridTarget& target, const QString& sql,
                               const QString& withRowid, const QString& place,
                               QPushButton* speedButton, QPushButton* recordsButton,
                               RecordSetPtr& keep)
{
    SQLiteDatabase& db = *MyDatabaseSQlite;
    // A statement the program generates also fetches each record's rowid, which
    // the grid keeps out of sight, where it fits; a typed statement runs as it
    // stands.
    const bool hiddenRowid = !withRowid.isEmpty() && target.hasRowid && target.rowidFits;
    const QString run = hiddenRowid ? withRowid : sql;

    // A statement that runs for long can be stopped from the progress sheet: the
    // grid then shows the rows read until then, and the user hears of it once.
    const auto show = [this, grid, recordsButton](std::unique_ptr<GridResult> result) {
        AllowRedraw(grid, false, grid);
        grid->gridModel()->setResult(std::move(result));
        grid->horizontalHeader()->setDefaultSectionSize(120);
        AllowRedraw(grid, true, grid);
        const GridResult& loaded = grid->result();
        recordsButton->setText(QString::number(loaded.rowCount()) + QStringLiteral(" Records"));
        recordsButton->setToolTip(GridTexts::dataSize(loaded.characters()) + QStringLiteral(" MB"));
    };
    // A transaction open now is one the user began with a typed BEGIN.
    StatementWatch watch(this, db, GridTexts::runningLabel(), db.inTransaction());
    const auto noteCancelled = [this, grid, &watch] {
        QString explanation = GridTexts::cancelledExplanation(grid->result().rowCount());
        if (watch.transactionLost())
            explanation += QLatin1Char(' ') + StatementWatch::transactionLostNote();
        ModuleGlobal::ALERT(this, StatementWatch::cancelledNote(), explanation);
    };

    QElapsedTimer clock;
    clock.start();
    keep = db.selectSQL(run);
    const qint64 elapsed = clock.nsecsElapsed() / 1000;
    speedButton->setText(GridTexts::speedCaption(elapsed));
    if (watch.cancelled()) {
        // Stopped before its first row: an interruption the user asked for, no
        // failure to log.
        watch.finish();
        keep.reset();
        show(std::make_unique<GridResult>());
        noteCancelled();
        return true;
    }
    if (!IsNotDatabaseErrorSQlite(db, place, sql))
        return false;
    if (!keep)
        return false;
    // A grid shows one result: the first statement of the text runs, and the user
    // who typed more learns that the rest did not.
    if (db.textLeftUnrun())
        WindowErrorlog::instance()->ShowMe(this, WindowErrorlog::kRefusedCode,
                                           QStringLiteral("Only the first statement ran; "
                                                          "the rest of the text was not run."),
                                           place, sql);

    GridResult::LoadOptions options;
    options.hiddenRowid = hiddenRowid;
    options.editable = IsEditable;
    const int first = hiddenRowid ? 1 : 0;
    const int shown = qMin(keep->fieldCount() - first, GridTexts::kFilledColumns);
    for (int k = 0; k < shown; ++k) {
        const QString origin = keep->originColumn(first + k);
        options.writableColumns.push_back(!target.table.isEmpty()
                                          && sameName(keep->originTable(first + k), target.table)
                                          && sameName(origin, keep->columnName(first + k)));
    }
    if (!hiddenRowid && target.hasRowid && keep->fieldCount() > 0
        && sameName(keep->originTable(0), target.table)) {
        // The engine names the rowid's origin "rowid" under any of its names; when a
        // column of the table bears that name, the origin no longer tells them apart.
        const QString origin = keep->originColumn(0);
        const bool isRowid = target.rowidColumn.isEmpty()
                                 ? target.rowidName == QLatin1String("rowid")
                                       && sameName(origin, QStringLiteral("rowid"))
                                 : sameName(origin, target.rowidColumn);
        options.firstColumnIsRowid = isRowid && readsOnlyRecordsOf(target, sql);
    }

    // Rows that keep rowids keep the rest of their records as a digest, read in
    // the load's own read, so that a write can compare the whole record.
    std::unique_ptr<UnkeptDigests> digests;
    if (options.hiddenRowid || options.firstColumnIsRowid) {
        for (const QString& name : target.columnNames) {
            if (!target.rowidColumn.isEmpty() && sameName(name, target.rowidColumn))
                continue;
            bool kept = false;
            for (int k = 0; k < shown && !kept; ++k)
                kept = options.writableColumns[size_t(k)]
                       && sameName(keep->columnName(first + k), name);
            if (!kept)
                options.unkeptColumns << name;
        }
    }
    if (!options.unkeptColumns.isEmpty()) {
        QStringList columns;
        for (const QString& name : options.unkeptColumns)
            columns << columnSql(name);
        digests = std::make_unique<UnkeptDigests>(db, GetTableWithQuotes(target.table),
                                                  target.rowidName, columns);
        options.unkeptDigest = [&digests](qint64 rowid, quint64& digest) {
            return digests->read(rowid, digest);
        };
    }

    auto result = std::make_unique<GridResult>();
    bool digested = true;
    try {
        digested = result->load(*keep, options);
    } catch (const std::bad_alloc&) {
        watch.finish();
        result.reset();
        keep.reset();
        WindowErrorlog::instance()->ShowMe(this, 7, QStringLiteral("out of memory"), place, sql);
        return false;
    }
    if (digests)
        digests->finish();
    watch.finish();
    // A read that failed half way shows nothing of its rows; one the user
    // stopped shows those read until then.
    const bool cancelled = watch.cancelled();
    if (!digested && !cancelled) {
        IsNotDatabaseErrorSQlite(db, place, digests->statement());
        keep.reset();
        return false;
    }
    // Stopped while a digest was read: the statement is ended as well, so that
    // it keeps no read of the file open (the stop meets its next step).
    if (!digested)
        while (keep->moveNext()) {
        }
    if (!cancelled && !IsNotDatabaseErrorSQlite(db, place, sql))
        return false;
    show(std::move(result));
    if (cancelled)
        noteCancelled();
    return true;
}

void WindowDelvorant::DatabaseDaten(const QString& table, const QString& sql)
{
    CurrentTable = table;
    CurrentTablePrimaryKey = DatabaseGetPrimaryKey(table);
    SearchControlSQLdaten()->setText(sql);

    const GridTarget target = gridTarget(table);
    const bool generated = !table.isEmpty()
                           && sql == QStringLiteral("SELECT * FROM ") + GetTableWithQuotes(table);
    const QString withRowid = generated && target.hasRowid
                                  ? QStringLiteral("SELECT ") + target.rowidName
                                        + QStringLiteral(", * FROM ") + GetTableWithQuotes(table)
                                  : QString();
    // Query builder: its SELECT counts as generated too.
    const QString run = withRowid.isEmpty() && target.hasRowid
                            ? builtQueryWithRowid(table, sql, target.rowidName)
                            : withRowid;
    // A typed statement may write: the table list's record counts follow it.
    const qint64 changesBefore = MyDatabaseSQlite->totalChanges();
    const bool transactionBefore = MyDatabaseSQlite->inTransaction();
    const bool loaded = loadGrid(ListboxDaten(), target, sql, run,
                                 QStringLiteral("WindowDelvorant.DatabaseDaten"), BevelButtonSpeed(),
                                 BevelButtonRecords(), CurrentRecordSet);
    refreshRecordCountsAfter(changesBefore, transactionBefore);
    if (!loaded)
        return;
    mainTarget_ = target;
    RebuildRelationTabs(table);
}

void WindowDelvorant::AllowRedraw(QWidget* control, bool allow, QTableView* list)
{
    control->setVisible(allow);
    list->setVerticalScrollBarPolicy(allow ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);
    list->setHorizontalScrollBarPolicy(allow ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);
}

void WindowDelvorant::ListboxTableReset()
{
    ListboxDaten()->gridModel()->reset();
    for (QPushButton* b : {BevelButtonRecords(), BevelButtonSpeed()}) {
        b->setText(QString());
        b->setToolTip(QString());
    }
    SearchControlSQLdaten()->setText(QString());
    CurrentTable.clear();
    mainTarget_ = GridTarget();
}

void WindowDelvorant::SearchControlSQLdaten_Suche()
{
    DatabaseDaten(CurrentTable, SearchControlSQLdaten()->Suchtext());
}

void WindowDelvorant::DatabaseDatenReload()
{
    // An INSERT ... RETURNING fills the grid as a SELECT does, yet writes: the
    // user's own run is its only one. BEGIN, SAVEPOINT and ATTACH are read-only
    // to the engine but yield no rows; run again they fail or nest.
    const QString typed = SearchControlSQLdaten()->Suchtext();
    if (MyDatabaseSQlite->isReadOnlyQuery(typed)) {
        DatabaseDaten(CurrentTable, typed);
        return;
    }
    if (CurrentTable.isEmpty())
        return;
    DatabaseDaten(CurrentTable, QStringLiteral("SELECT * FROM ") + GetTableWithQuotes(CurrentTable));
}

void WindowDelvorant::reloadShownGrids()
{
    DataGrid* main = ListboxDaten();
    DataGrid* sub = ListboxDatenSubrecords();
    const auto texts = [](const DataGrid* grid, int row) {
        QStringList cells;
        for (int c = 0; c < grid->columns(); ++c)
            cells << grid->cell(row, c);
        return cells;
    };
    std::vector<std::pair<int, QStringList>> selected;
    for (int row : main->selectedRowsDescending())
        selected.emplace_back(row, texts(main, row));
    CustomTabPanelTabs* tabs = TabPanelRelationen();
    const QString tab = tabs->tabCount() > 0 ? tabs->caption(tabs->value()) : QString();
    const int scrolled = main->verticalScrollBar()->value();
    // Related rows of the second grid's own statement, with no row selected.
    const QString subTable = CurrentSubTable;
    const QString subTyped = selected.empty() && sub->columns() > 0
                                 ? SearchControlSQLsubdaten()->Suchtext()
                                 : QString();

    DatabaseDatenReload();
    // Whatever made the grids load again may have added or removed records too.
    refreshRecordCounts();

    // The selection is made whole before its related rows are loaded once.
    const std::function<void()> change = std::exchange(main->onChange, nullptr);
    for (int i = 0; i < tabs->tabCount(); ++i)
        if (tabs->caption(i) == tab && tabs->value() != i)
            tabs->setValue(i);
    bool first = true;
    for (auto it = selected.rbegin(); it != selected.rend(); ++it) {
        const int row = it->first;
        if (row >= main->rows() || texts(main, row) != it->second)
            continue;
        main->selectionModel()->select(main->gridModel()->index(row, 0),
                                       (first ? QItemSelectionModel::ClearAndSelect
                                              : QItemSelectionModel::Select)
                                           | QItemSelectionModel::Rows);
        if (first)
            main->selectionModel()->setCurrentIndex(main->gridModel()->index(row, 0),
                                                    QItemSelectionModel::NoUpdate);
        first = false;
    }
    main->onChange = change;
    main->verticalScrollBar()->setValue(scrolled);
    if (main->listIndex() >= 0 || subTyped.isEmpty()) {
        if (change)
            change();
        return;
    }
    ListboxSubtableReset();
    if (MyDatabaseSQlite->isReadOnlyQuery(subTyped)) {
        CurrentSubTable = subTable;
        DatabaseRelationExecute(subTyped);
    }
}

void WindowDelvorant::DatabaseRelationExecute(const QString& sql,
                                              const std::function<QString(const QString&)>& withRowid)
{
    DataGrid* grid = ListboxDatenSubrecords();
    grid->gridModel()->removeAllRows();
    SearchControlSQLsubdaten()->setText(sql);
    const GridTarget target = gridTarget(CurrentSubTable);
    const QString run = withRowid && target.hasRowid ? withRowid(target.rowidName) : QString();
    const qint64 changesBefore = MyDatabaseSQlite->totalChanges();
    const bool transactionBefore = MyDatabaseSQlite->inTransaction();
    const bool loaded =
        loadGrid(grid, target, sql, run, QStringLiteral("WindowDelvorant.DatabaseRelationExecute"),
                 BevelButtonSubSpeed(), BevelButtonSubRecords(), CurrentRecordSubSet);
    refreshRecordCountsAfter(changesBefore, transactionBefore);
    if (loaded)
        subTarget_ = target;
}

void WindowDelvorant::ListboxSubtableReset()
{
    ListboxDatenSubrecords()->gridModel()->reset();
    SearchControlSQLsubdaten()->setText(QString());
    for (QPushButton* b : {BevelButtonSubSpeed(), BevelButtonSubRecords()}) {
        b->setText(QString());
        b->setToolTip(QString());
    }
    CurrentSubTable.clear();
    CurrentRecordSubSet.reset();
    subTarget_ = GridTarget();
}

void WindowDelvorant::SearchControlSQLsubdaten_Suche()
{
    DatabaseRelationExecute(SearchControlSQLsubdaten()->Suchtext());
}

void WindowDelvorant::RebuildRelationTabs(const QString& table)
{
    // Element 0 stays empty, so an empty name counts as already listed.
    StringList names;
    for (int i = 1; i <= ArrayRelationen.count(); ++i) {
        const QString record = ArrayRelationen.at(i);
        const QString source = RelationTexts::field(record, 2);
        const QString related = RelationTexts::field(record, 5);
        if (sameName(source, table) && !related.isEmpty() && !names.contains(related))
            names.append(related);
        if (sameName(related, table) && !source.isEmpty() && !names.contains(source))
            names.append(source);
    }

    CustomTabPanelTabs* tabs = TabPanelRelationen();
    tabs->clear();
    const MaskedPicture icon = MaskedPicture::fromImage(ModuleGlobal::BildRelation());
    for (int i = 1; i <= names.count(); ++i)
        tabs->appendTab(names.at(i), icon, false);
    if (tabs->tabCount() > 0)
        tabs->setValue(0);
}

void WindowDelvorant::ListboxDaten_Change()
{
    if (ListboxDaten()->listIndex() < 0) {
        ListboxSubtableReset();
        BevelButtonDeleteRecord()->setEnabled(false);
        return;
    }
    BevelButtonDeleteRecord()->setEnabled(IsEditable);
    if (CurrentTable.isEmpty())
        return;
    CustomTabPanelTabs* tabs = TabPanelRelationen();
    DatabaseRelation(CurrentTable, selectedRowKey(), tabs->caption(tabs->value()));
    ListboxDaten()->setFocus();
}
