#pragma once

#include <QString>

#include <functional>

// Asks the desktop to open the file at `path` with the program the user has for its kind, as a
// double-click on it would. False when the desktop found nothing to open it with.
bool OpenDocument(const QString& path);

// Receives the file's path in place of the desktop while installed (tests) and answers whether
// it opened; empty restores the desktop.
void setOpenDocumentHook(std::function<bool(const QString& path)> hook);
