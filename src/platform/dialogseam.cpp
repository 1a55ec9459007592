#include "platform/dialogseam.h"

#include <QApplication>
#include <QDesktopServices>
#include <QDialog>
#include <QFileDialog>
#include <QMenu>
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
    return QFileDialog::getOpenFileName(topLevelOf(parent), caption, directory, filter);
}

QString QtDialogSeam::saveFile(QWidget* parent, const QString& caption, const QString& proposedPath,
                               const QString& filter)
{
    return QFileDialog::getSaveFileName(topLevelOf(parent), caption, proposedPath, filter);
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
