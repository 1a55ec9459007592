#include "platform/dialogseam.h"

#include "platform/sqlitedatabase.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QDesktopServices>
#include <QDialog>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QFileIconProvider>
#include <QFileSystemModel>
#include <QFontDatabase>
#include <QLayout>
#include <QLineEdit>
#include <QMenu>
#include <QMimeDatabase>
#include <QPageSetupDialog>
#include <QPrintDialog>
#include <QPrinter>
#include <QScreen>
#include <QStyle>
#include <algorithm>

namespace {

std::unique_ptr<DialogSeam>& installed()
{
    static std::unique_ptr<DialogSeam> seam = std::make_unique<QtDialogSeam>();
    return seam;
}

QWidget* topLevelOf(QWidget* w) { return w ? w->window() : nullptr; }

// Runs a modal dialog. A dialog that has closed still shows on the windows below
// it until they are drawn again, which happens only when the event loop runs
// next: work the caller starts at once (a dump, a backup) would leave it on the
// screen for the whole run. So the windows are drawn and put on the screen
// before the caller goes on. They are drawn directly rather than by letting
// events through, which could run a deferred close or deletion of the very
// window the caller is about to work on.
int runModal(QDialog& dialog)
{
    const int result = dialog.exec();
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w != &dialog && w->isVisible())
            w->repaint();
    return result;
}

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

// The one name-only provider of the process. It lives as long as the process,
// so it outlives every file-system model that is given it.
QFileIconProvider* nameOnlyIcons()
{
    static QFileIconProvider* icons = new NameOnlyIconProvider;
    return icons;
}

// Runs an open or save dialog as QFileDialog's static functions do (local files
// only) but with the name-only provider, and
// answers the chosen file, or the empty text when cancelled. The dialog is pointed
// at `path` (a folder, or a file in its folder) only once the provider is in place:
// given to the constructor, a file would be looked into there and then.
QString runFileDialog(QWidget* parent, const QString& caption, const QString& path,
                      const QString& filter, QFileDialog::AcceptMode mode,
                      bool confirmOverwrite = true)
{
    QFileDialog dialog(topLevelOf(parent), caption, QString(), filter);
    dialog.setIconProvider(nameOnlyIcons());
    dialog.setOption(QFileDialog::DontConfirmOverwrite, !confirmOverwrite);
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
    if (runModal(dialog) != QDialog::Accepted)
        return QString();
    return dialog.selectedFiles().value(0);
}

// Qt makes a message box as wide as its text, or as its window title in the
// application's text font with 50 pixels to spare. The desktop draws the title in
// its own title font, bold as a rule, and centres it between the title bar's
// buttons: the title of a short note was cut. The box is made wide enough for the
// title in the bold title font with room for three title-bar buttons on either side.
void makeRoomForTitle(QMessageBox& box)
{
    auto* buttons = box.findChild<QDialogButtonBox*>();
    if (!buttons || !box.layout())
        return;
    QFont font = QFontDatabase::systemFont(QFontDatabase::TitleFont);
    font.setBold(true);
    const int button = box.style()->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, &box);
    int width = QFontMetrics(font).horizontalAdvance(box.windowTitle()) + 2 * 3 * button;
    // Never wider than half the screen: a wider box wraps its text.
    if (const QScreen* screen = box.screen())
        width = std::min(width, screen->availableGeometry().width() / 2);
    const QMargins margins = box.layout()->contentsMargins();
    buttons->setMinimumWidth(std::max(0, width - margins.left() - margins.right()));
}

// The file a print dialog's "Output file" field names, as the dialog itself
// reads it when it sets up the printer (a relative name lies in the home folder).
QString printOutputFile(const QLineEdit* output)
{
    const QString path = output->text();
    return QDir::isRelativePath(path) ? QDir::home().filePath(path) : path;
}

// A printout never goes into a database this process has open, nor into one of
// its companion files: writing the PDF would destroy it, and even the dialog's
// own test whether the file can be written opens and closes it, which drops our
// connections' locks on it. Tells the user and answers true when it is one.
bool refusedAsPrintOutput(QWidget* parent, const QString& path)
{
    if (path.isEmpty() || !SQLiteDatabase::fileInUse(path))
        return false;
    dialogs().message(parent, QMessageBox::Warning,
                      QStringLiteral("The printout cannot be written into \"%1\".")
                          .arg(QDir::toNativeSeparators(path)),
                      QStringLiteral("It is a database file in use by this program. Choose another "
                                     "file for the printout."));
    return true;
}

// Qt's print dialog reaches the file system in three places: the completer of
// its "Output file" field (a file-system model), its browse button (a file
// dialog of Qt's own, which reads the file it starts on before any provider
// could be set) and its Print button (which opens the named file to see that it
// can be written). The model gets the name-only provider with every other
// model; the browse button runs our own file dialog; the Print button first
// refuses a file in use. The fields are Qt's own, found by their names; a Qt
// whose dialog lacks them keeps its own behaviour there.
void guardPrintOutput(QPrintDialog* dialog)
{
    if (dialog->property("delvorantOutputGuarded").toBool())
        return;
    dialog->setProperty("delvorantOutputGuarded", true);
    auto* output = dialog->findChild<QLineEdit*>(QStringLiteral("filename"));
    auto* browse = dialog->findChild<QAbstractButton*>(QStringLiteral("fileBrowser"));
    auto* printers = dialog->findChild<QComboBox*>(QStringLiteral("printers"));
    if (!output)
        return;

    if (browse && printers) {
        QObject::disconnect(browse, &QAbstractButton::clicked, nullptr, nullptr);
        QObject::connect(browse, &QAbstractButton::clicked, dialog, [dialog, output, printers] {
            // The dialog asks about an existing file itself when Print is clicked.
            const QString chosen = runFileDialog(dialog, QPrintDialog::tr("Print To File ..."),
                                                 output->text(), QString(),
                                                 QFileDialog::AcceptSave, false);
            if (chosen.isEmpty())
                return;
            output->setText(chosen);
            printers->setCurrentIndex(printers->count() - 1); // the PDF file printer
        });
    }

    QDialogButtonBox* buttons = nullptr;
    for (QDialogButtonBox* box : dialog->findChildren<QDialogButtonBox*>())
        if (box->window() == dialog)
            buttons = box;
    if (buttons && dialog->metaObject()->indexOfSlot("_q_checkFields()") >= 0) {
        QObject::disconnect(buttons, &QDialogButtonBox::accepted, dialog, nullptr);
        QObject::connect(buttons, &QDialogButtonBox::accepted, dialog, [dialog, output] {
            if (output->isEnabled() && refusedAsPrintOutput(dialog, printOutputFile(output)))
                return;
            QMetaObject::invokeMethod(dialog, "_q_checkFields");
        });
    }
}

// Every dialog of the process, ours and those Qt opens by itself (the print
// dialog of a print preview, the file dialog of a print dialog), is made safe
// for the files it lists at the moment it is shown: its file-system models list
// their folders in the background, and what they learn reaches the provider
// only through the event loop, which the dialog enters after it is shown.
class FileListingGuard : public QObject
{
public:
    using QObject::QObject;

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Show && watched->isWidgetType()) {
            auto* dialog = qobject_cast<QDialog*>(watched);
            if (dialog && dialog->isWindow()) {
                for (QFileSystemModel* model : dialog->findChildren<QFileSystemModel*>())
                    if (model->iconProvider() != nameOnlyIcons())
                        model->setIconProvider(nameOnlyIcons());
                if (auto* print = qobject_cast<QPrintDialog*>(dialog))
                    guardPrintOutput(print);
            }
        }
        return QObject::eventFilter(watched, event);
    }
};

} // namespace

QtDialogSeam::QtDialogSeam()
{
    static bool guarded = false;
    if (!guarded && qApp) {
        guarded = true;
        qApp->installEventFilter(new FileListingGuard(qApp));
    }
}

DialogSeam& DialogSeam::instance() { return *installed(); }

QWidget* DialogSeam::openModal(const QWidget* over)
{
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (!w->isVisible() || !w->isModal())
            continue;
        if (!over)
            return w;
        for (const QWidget* p = w->parentWidget(); p; p = p->parentWidget())
            if (p == over)
                return w;
    }
    return nullptr;
}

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
    makeRoomForTitle(box);
    runModal(box);
}

bool QtDialogSeam::question(QWidget* parent, const QString& text, const QString& informative)
{
    QMessageBox box(QMessageBox::Question, QApplication::applicationName(), text,
                    QMessageBox::Yes | QMessageBox::No, topLevelOf(parent));
    box.setInformativeText(informative);
    box.setDefaultButton(QMessageBox::Yes);
    box.setWindowModality(parent ? Qt::WindowModal : Qt::ApplicationModal);
    makeRoomForTitle(box);
    return runModal(box) == QMessageBox::Yes;
}

QMessageBox::StandardButton QtDialogSeam::questionWithCancel(QWidget* parent, const QString& text,
                                                             const QString& informative)
{
    QMessageBox box(QMessageBox::Question, QApplication::applicationName(), text,
                    QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel, topLevelOf(parent));
    box.setInformativeText(informative);
    box.setDefaultButton(QMessageBox::Yes);
    // Escape and the box's close button press the escape button.
    box.setEscapeButton(QMessageBox::Cancel);
    box.setWindowModality(parent ? Qt::WindowModal : Qt::ApplicationModal);
    makeRoomForTitle(box);
    const int answer = runModal(box);
    // Whatever else ends the box is no answer either.
    return answer == QMessageBox::Yes || answer == QMessageBox::No
               ? QMessageBox::StandardButton(answer)
               : QMessageBox::Cancel;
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
    return runModal(dialog) == QDialog::Accepted;
}

bool QtDialogSeam::printDialog(QPrinter* printer, QWidget* parent)
{
    QPrintDialog dialog(printer, topLevelOf(parent));
    if (runModal(dialog) != QDialog::Accepted)
        return false;
    // Where the dialog's own Print button could not be guarded, the printout still
    // never goes into a database in use.
    return printer->outputFormat() != QPrinter::PdfFormat
           || !refusedAsPrintOutput(parent, printer->outputFileName());
}

int QtDialogSeam::exec(QDialog* dialog)
{
    dialog->setWindowModality(dialog->parentWidget() ? Qt::WindowModal : Qt::ApplicationModal);
    return runModal(*dialog);
}

QAction* QtDialogSeam::popup(QMenu* menu, const QPoint& globalPos) { return menu->exec(globalPos); }

void QtDialogSeam::beep() { QApplication::beep(); }

bool QtDialogSeam::openUrl(const QUrl& url) { return QDesktopServices::openUrl(url); }
