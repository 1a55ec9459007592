#include "app/app.h"

// The application commands that create main windows. Main windows open database
// files; until they exist these commands have nothing to open a file in.

void App::Event_OpenDocument(const QString& path) { Q_UNUSED(path); }

void App::Event_NewDocument() {}

bool App::FileOpen() { return true; }

bool App::FileNew() { return true; }

bool App::ToolsCreateVARNO8Database() { return true; }
