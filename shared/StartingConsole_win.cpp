#include "StartingConsole.h"

#include <windows.h>

#include <cstdio>

namespace {

bool hasOutput()
{
    const HANDLE output = GetStdHandle(STD_OUTPUT_HANDLE);
    return output && output != INVALID_HANDLE_VALUE && GetFileType(output) != FILE_TYPE_UNKNOWN;
}

} // namespace

void OutputToStartingConsole()
{
    // Redirected into a file or pipe (or a console program): the handles already lead there.
    if (hasOutput())
        return;
    if (!AttachConsole(ATTACH_PARENT_PROCESS))
        return;
    // The C library set its streams up before the console was joined: point them at it now.
    FILE* stream = nullptr;
    freopen_s(&stream, "CONOUT$", "w", stdout);
    freopen_s(&stream, "CONOUT$", "w", stderr);
}
