#pragma once

#include <cstdint>

// Whether anyone but the running user and the system's own administrators may add, replace or
// remove entries of the open folder `handle` (a file descriptor; on Windows a HANDLE), or give
// themselves the right to. Whoever may, chooses what is found in it: the programs the updater
// starts, the layouts a window opens with.
bool OthersMayChangeFolder(std::intptr_t handle);

// Whether the open folder `handle` belongs to the running user (on Windows also: to the owner the
// user's token gives what it creates, the Administrators group for an elevated administrator).
bool OwnedByRunningUser(std::intptr_t handle);
