#pragma once

#include <QString>

// A remote file name we are willing to turn into a path: one plain name inside the program
// folder, the same file on every system. ASCII letters, digits, '.', '_' and '-'; no leading
// dot (names beginning with a dot are the updater's own bookkeeping in the download folder),
// no trailing dot (Windows drops it), and not a Windows device name such as NUL or COM1, with
// or without an extension, in any letter case.
bool isPlainFileName(const QString& name);
