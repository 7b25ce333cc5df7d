#pragma once

#include <QString>

// The folder of the running program's executable file, asked of the operating system: for the
// time before an application object exists, or a tool that has none.
QString ExecutableFolderFromSystem();
