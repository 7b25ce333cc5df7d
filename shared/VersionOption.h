#pragma once

#include "shared/StartingConsole.h"

#include <cstdio>
#include <cstring>

// `PROGRAM --version` prints the program's name and the project version, and the program ends
// there: before the application object, any window, the settings file or a connection exists,
// so it works on a machine without a display and before the settings are filled in. The
// programs take no other argument.
inline bool PrintVersionWhenAsked(int argc, char* argv[], const char* program, const char* version)
{
    if (argc < 2 || std::strcmp(argv[1], "--version") != 0)
        return false;
    OutputToStartingConsole();
    std::printf("%s %s\n", program, version);
    std::fflush(stdout);
    return true;
}
