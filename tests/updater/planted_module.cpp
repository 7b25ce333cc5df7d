// A library that says it was loaded: it writes the file PLANTED_MODULE_MARKER names as soon as
// the system loads it into a process, before anyone calls anything in it. Named as a provider
// module in a planted OpenSSL configuration, it shows whether a program read that file.
#include <cstdio>
#include <cstdlib>

namespace {

void sayLoaded()
{
    const char* marker = std::getenv("PLANTED_MODULE_MARKER");
    std::FILE* file = marker ? std::fopen(marker, "w") : nullptr;
    if (file) {
        std::fputs("loaded\n", file);
        std::fclose(file);
    }
}

} // namespace

#ifdef _WIN32
#include <windows.h>
extern "C" BOOL WINAPI DllMain(HINSTANCE, DWORD reason, LPVOID)
{
    if (reason == DLL_PROCESS_ATTACH)
        sayLoaded();
    return TRUE;
}
#else
__attribute__((constructor)) static void onLoad()
{
    sayLoaded();
}
#endif
