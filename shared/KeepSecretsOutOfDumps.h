#pragma once

// Once the settings are read, the process holds the database password and the pepper cores.
// A crash must not write them into a core file or hand them to a crash reporter, and other
// programs running as the same user must not read them out of the process's memory. Both
// programs call this at start-up, before they read the settings.
void KeepSecretsOutOfDumps();
