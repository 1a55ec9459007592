#pragma once

class QWidget;

// Enables or disables a button of the main window's form as its handler decides,
// except that a button whose action the program does not offer yet stays disabled.
// The handler's decision is kept in the button's property kActionEnabled either way.
void setActionEnabled(QWidget* button, bool enabled);

inline constexpr char kActionEnabled[] = "actionEnabled";
