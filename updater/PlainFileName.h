#pragma once

#include <QString>

// The longest plain file name: the longest name the updater works under,
// workingName(name + ".sig"), must still fit in the 255 characters a file name may have.
constexpr qsizetype longestPlainFileName = 255 - qsizetype(sizeof(".") - 1)
    - qsizetype(sizeof(".sig.part") - 1);

// A remote file name we are willing to turn into a path: one plain name inside the program
// folder, the same file on every system. ASCII letters, digits, '.', '_' and '-', at most
// longestPlainFileName of them; no leading dot (names beginning with a dot are the updater's
// own working names), no trailing dot (Windows drops it), and not a Windows device name such
// as NUL or COM1, with or without an extension, in any letter case.
bool isPlainFileName(const QString& name);

// The name a file is written under until it is complete and checked: ".<name>.part".
QString workingName(const QString& name);

// The name a program file in use takes while its new version moves in, where the system cannot
// replace a running program or a loaded library but can rename it: ".<name>.<n>.old", n from 0
// to 9. It is removed at a later start, once nothing uses it.
QString setAsideName(const QString& name, int n);
bool isSetAsideName(const QString& name);
