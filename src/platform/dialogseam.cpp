#include "platform/dialogseam.h"

#include <QApplication>
#include <QDesktopServices>
#include <QDialog>
#include <QFileDialog>
#include <QFileIconProvider>
#include <QMenu>
#include <QMimeDatabase>
#include <QPageSetupDialog>
#include <QPrintDialog>
#include <QPrinter>

namespace {

std::unique_ptr<DialogSeam>& installed()
{
    static std::unique_ptr<DialogSeam> seam = std::make_unique<QtDialogSeam>();
    return seam;
}

QWidget* topLevelOf(QWidget* w) { return w ? w->window() : nullptr; }

// Gives the files a file dialog lists their icon and type from the name alone. Qt's
// own provider asks the MIME database (and the platform theme), which open and read
// every file whose name does not settle its type, a .sqlite or .db file among them.
// Closing such a descriptor drops every POSIX lock this process holds on the file,
// those of our open connections included, and another process would then
// checkpoint and delete the -wal and -shm under them. So no dialog opens a listed file.
class NameOnlyIconProvider : public QFileIconProvider
{
public:
    using QFileIconProvider::icon;

    QIcon icon(const QFileInfo& info) const override
    {
        if (!info.isFile())
            return QFileIconProvider::icon(info);
        const QMimeType mime = mimeTypeOf(info);
        QIcon themed = QIcon::fromTheme(mime.iconName());
        if (themed.isNull())
            themed = QIcon::fromTheme(mime.genericIconName());
        return themed.isNull() ? QFileIconProvider::icon(File) : themed;
    }

    QString type(const QFileInfo& info) const override
    {
        if (!info.isFile())
            return QFileIconProvider::type(info);
        const QMimeType mime = mimeTypeOf(info);
        return mime.comment().isEmpty() ? mime.name() : mime.comment();
    }

private:
    QMimeType mimeTypeOf(const QFileInfo& info) const
    {
        return mimes_.mimeTypeForFile(info, QMimeDatabase::MatchExtension);
    }

    QMimeDatabase mimes_;
};

// Runs an open or save dialog as QFileDialog's static functions do (local files
// only) but with the name-only provider, and
// answers the chosen file, or the empty text when cancelled. The dialog is pointed
// at `path` (a folder, or a file in its folder) only once the provider is in place:
// given to the constructor, a file would be looked into there and then.
QString runFileDialog(QWidget* parent, const QString& caption, const QString& path,
                      const QString& filter, QFileDialog::AcceptMode mode)
{
    NameOnlyIconProvider icons; // outlives the dialog, which keeps a pointer to it
    QFileDialog dialog(topLevelOf(parent), caption, QString(), filter);
    dialog.setIconProvider(&icons);
    // A native chooser running inside this process (GTK's) reads files to find
    // their types as well, past any provider of ours: Qt's own dialog is used.
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setSupportedSchemes({QStringLiteral("file")});
    dialog.setFileMode(mode == QFileDialog::AcceptSave ? QFileDialog::AnyFile
                                                       : QFileDialog::ExistingFile);
    dialog.setAcceptMode(mode);
    if (!path.isEmpty()) {
        const QFileInfo info(path);
        if (info.isDir()) {
            dialog.setDirectory(info.absoluteFilePath());
        } else {
            if (QFileInfo(info.absolutePath()).isDir())
                dialog.setDirectory(info.absolutePath());
            dialog.selectFile(info.fileName());
        }
    }
    if (dialog.exec() != QDialog::Accepted)
        return QString();
    return dialog.selectedFiles().value(0);
}

} // namespace

DialogSeam& DialogSeam::instance() { return *installed(); }

std::unique_ptr<DialogSeam> DialogSeam::install(std::unique_ptr<DialogSeam> seam)
{
    std::unique_ptr<DialogSeam> previous = std::move(installed());
    installed() = seam ? std::move(seam) : std::make_unique<QtDialogSeam>();
    return previous;
}

void QtDialogSeam::message(QWidget* parent, QMessageBox::Icon icon, const QString& text,
                           const QString& informative)
{
    QMessageBox box(icon, QApplication::applicationName(), text, QMessageBox::Ok,
                    topLevelOf(parent));
    box.setInformativeText(informative);
    box.setWindowModality(parent ? Qt::WindowModal : Qt::ApplicationModal);
    box.exec();
}

bool QtDialogSeam::question(QWidget* parent, const QString& text, const QString& informative)
{
    QMessageBox box(QMessageBox::Question, QApplication::applicationName(), text,
                    QMessageBox::Yes | QMessageBox::No, topLevelOf(parent));
    box.setInformativeText(informative);
    box.setDefaultButton(QMessageBox::Yes);
    box.setWindowModality(parent ? Qt::WindowModal : Qt::ApplicationModal);
    return box.exec() == QMessageBox::Yes;
}

QString QtDialogSeam::openFile(QWidget* parent, const QString& caption, const QString& directory,
                               const QString& filter)
{
    return runFileDialog(parent, caption, directory, filter, QFileDialog::AcceptOpen);
}

QString QtDialogSeam::saveFile(QWidget* parent, const QString& caption, const QString& proposedPath,
                               const QString& filter)
{
    return runFileDialog(parent, caption, proposedPath, filter, QFileDialog::AcceptSave);
}

bool QtDialogSeam::pageSetup(QPrinter* printer, QWidget* parent)
{
    QPageSetupDialog dialog(printer, topLevelOf(parent));
    return dialog.exec() == QDialog::Accepted;
}

bool QtDialogSeam::printDialog(QPrinter* printer, QWidget* parent)
{
    QPrintDialog dialog(printer, topLevelOf(parent));
    return dialog.exec() == QDialog::Accepted;
}

int QtDialogSeam::exec(QDialog* dialog)
{
    dialog->setWindowModality(dialog->parentWidget() ? Qt::WindowModal : Qt::ApplicationModal);
    return dialog->exec();
}

QAction* QtDialogSeam::popup(QMenu* menu, const QPoint& globalPos) { return menu->exec(globalPos); }

void QtDialogSeam::beep() { QApplication::beep(); }

bool QtDialogSeam::openUrl(const QUrl& url) { return QDesktopServices::openUrl(url); }
