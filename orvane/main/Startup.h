#pragma once

#include "Main.h"

#include <memory>

// Makes the main window. Every setting the program needs is read first, so a missing one stops
// the start with a message naming the file and the key, as a database that cannot be reached
// stops it with the server's message, and a database at another schema version than the
// program's with a message naming both and what to do. Gives no window after showing the message.
std::unique_ptr<TfrmMain> StartUp(const Settings& settings);
