#pragma once

#include <QString>

#include <functional>

// Asks the desktop to open `URL` in the user's browser. Nothing is reported when nothing opens.
void Browse(const QString& URL);

// Receives the address in place of the desktop while installed (tests); empty restores it.
void setBrowseHook(std::function<void(const QString& URL)> hook);
