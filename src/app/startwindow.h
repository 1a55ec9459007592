#pragma once

#include <QMainWindow>

// The small window that carries the menu bar while no database is open, so that
// File > New and Open stay in reach. Closing it quits the program.
class StartWindow : public QMainWindow
{
    Q_OBJECT

public:
    explicit StartWindow(QWidget* parent = nullptr);

protected:
    void closeEvent(QCloseEvent* event) override;
};
