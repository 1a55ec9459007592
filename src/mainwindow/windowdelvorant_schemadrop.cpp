#include "mainwindow/windowdelvorant.h"

#include "app/filetypes.h"
#include "app/windowablaufbalken.h"
#include "mainwindow/schemalistbox.h"
#include "mainwindow/tabledragdata.h"
#include "platform/dialogseam.h"

#include <QFileInfo>
#include <QMimeData>
#include <QPushButton>
#include <QTimer>
#include <QUrl>

// What reaches the schema list from outside: a text file dropped on it, or one
// chosen with "Import Table", becomes a new table; a table dragged from a schema
// list of this program is copied.

namespace {

// The first file of a drop, when it is a local file; the others are not looked at.
QString firstFile(const QMimeData* data)
{
    if (!data || !data->hasUrls())
        return QString();
    const QList<QUrl> urls = data->urls();
    if (urls.isEmpty() || !urls.first().isLocalFile())
        return QString();
    return urls.first().toLocalFile();
}

} // namespace

bool WindowDelvorant::ListboxTabellen_AcceptsDrop(const QMimeData* data) const
{
    // A table dragged from a schema list of this program.
    if (qobject_cast<const TableDragData*>(data))
        return true;
    const QString file = firstFile(data);
    return !file.isEmpty()
           && (FileTypes::ImportCSV().accepts(file) || FileTypes::ImportTEXT().accepts(file));
}

void WindowDelvorant::ListboxTabellen_DropObject(const QMimeData* data)
{
    if (!ListboxTabellen_AcceptsDrop(data))
        return;
    // A table is copied into this window's database, once the drop has ended:
    // the copy asks its dialog and runs under the progress sheet.
    if (const auto* table = qobject_cast<const TableDragData*>(data)) {
        const QByteArray record = table->record();
        QTimer::singleShot(0, this, [this, record] { DropCopyTable(record); });
        return;
    }
    // The import runs its dialogs and the progress sheet; it starts once the drop
    // has ended, so the program the file came from is not kept waiting.
    const QString file = firstFile(data);
    QTimer::singleShot(0, this, [this, file] { DropImportData(file); });
}

void WindowDelvorant::BevelButtonImportTable_Action()
{
    if (WindowAblaufbalken::isRunning()) {
        dialogs().beep();
        return;
    }
    const QString file = dialogs().openFile(this, QString(), QString(),
                                            FileTypes::SpecialAny().filter());
    if (file.isEmpty() || !QFileInfo::exists(file))
        return;
    DropImportData(file);
}
