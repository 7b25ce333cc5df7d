#include "KeepSecretsOutOfDumps.h"

#ifdef __linux__
#include <sys/prctl.h>
#endif

void KeepSecretsOutOfDumps()
{
#ifdef __linux__
    // A process that is not dumpable leaves no core file, is passed to no core handler, and can
    // be traced only by a debugger that started it.
    ::prctl(PR_SET_DUMPABLE, 0, 0, 0, 0);
#endif
}
