#pragma once

class QWidget;

// Enables or disables a button of the main window's form as its handler decides,
// except that a button whose action the program does not offer yet stays disabled.
void setActionEnabled(QWidget* button, bool enabled);
