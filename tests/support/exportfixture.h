#pragma once

#include "app/moduleglobal.h"
#include "mainwindow/grids/datagrid.h"
#include "support/scripteddialogs.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonValue>
#include <QProcess>
#include <QPushButton>
#include <QStringList>

// Helpers for tests of the grid export: the export sheet answered, and files read
// back as other programs read them.
namespace fixture {

// Reads the file back with Python 3, which decodes it with the codec and parses
// it: "csv" with the delimiter, "json" keeping every member as a [key, value]
// pair (equal keys included), "lines" split at CR. Answers the parse as JSON.
// Values of any length: csv refuses fields over 128 K characters by default.
inline constexpr char kReader[] = R"(
import csv, json, sys
path, codec, mode, delim = sys.argv[1:5]
csv.field_size_limit(1 << 30)
with open(path, newline='', encoding=codec) as f:
    if mode == 'csv':
        out = list(csv.reader(f, delimiter=delim))
    elif mode == 'json':
        out = json.load(f, object_pairs_hook=lambda pairs: [list(p) for p in pairs])
    else:
        out = f.read().split('\r')
print(json.dumps(out))
)";

inline QJsonArray readBack(const QString& path, const QString& codec, const QString& mode,
                           const QString& delimiter = ",")
{
    QProcess python;
    python.start("python3", {"-c", kReader, path, codec, mode, delimiter});
    if (!python.waitForFinished(60000) || python.exitCode() != 0) {
        qWarning() << python.readAllStandardError();
        return QJsonArray{"python failed"};
    }
    return QJsonDocument::fromJson(python.readAllStandardOutput()).array();
}

// The values of each exported JSON object, "|" between them and "<null>" for null.
inline QStringList jsonRows(const QJsonArray& parsed)
{
    QStringList out;
    for (const QJsonValue& object : parsed) {
        QStringList values;
        for (const QJsonValue& member : object.toArray()) {
            const QJsonValue v = member.toArray().at(1);
            values << (v.isNull() ? QString("<null>")
                                  : v.isString() ? v.toString() : QString("<?>"));
        }
        out << values.join('|');
    }
    return out;
}

// The grid as shown: headings first, then the rows.
inline QList<QStringList> shownGrid(DataGrid* grid)
{
    QList<QStringList> out;
    QStringList headings;
    for (int c = 0; c < grid->columns(); ++c)
        headings << grid->model()->headerData(c, Qt::Horizontal).toString();
    out << headings;
    for (int r = 0; r < grid->rows(); ++r) {
        QStringList row;
        for (int c = 0; c < grid->columns(); ++c)
            row << grid->cell(r, c);
        out << row;
    }
    return out;
}

inline QList<QStringList> rowsOf(const QJsonArray& parsed)
{
    QList<QStringList> out;
    for (const QJsonValue& row : parsed) {
        QStringList cells;
        for (const QJsonValue& v : row.toArray())
            cells << v.toString();
        out << cells;
    }
    return out;
}

// Answers the export sheet: format row, header box and encoding name, then OK;
// or Cancel when the format row is -1. `initial`, when given, tells whether the
// sheet opened with its initial choices and the nine encodings listed once.
inline void answerExport(ScriptedDialogs& seam, int formatRow, bool header,
                         const QString& encoding, bool* initial = nullptr)
{
    seam.answerDialog([=](QDialog* d) {
        auto* format = d->findChild<QComboBox*>("PopupMenu1");
        auto* box = d->findChild<QCheckBox*>("CheckBox1");
        auto* enc = d->findChild<QComboBox*>("PopupMenuEncoding");
        if (!format || !box || !enc)
            return int(QDialog::Rejected);
        if (initial) {
            QStringList names;
            for (int i = 0; i < enc->count(); ++i)
                names << enc->itemText(i);
            *initial = format->currentText() == "Text Format (Tab and Return)"
                       && box->isChecked() && enc->currentIndex() == 0
                       && names == ModuleGlobal::ArrayTextencodings.entries() && names.size() == 9;
        }
        if (formatRow < 0) {
            d->findChild<QPushButton*>("PushButton2")->click();
            return d->result();
        }
        format->setCurrentIndex(formatRow);
        box->setChecked(header);
        enc->setCurrentIndex(enc->findText(encoding));
        d->findChild<QPushButton*>("PushButton1")->click();
        return d->result();
    });
}

} // namespace fixture
