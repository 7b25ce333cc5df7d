#include "PrivateFolder.h"

#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>

bool OthersMayChangeFolder(std::intptr_t handle)
{
    struct stat status {};
    if (::fstat(int(handle), &status) != 0)
        return true;
    if (status.st_uid != 0 && status.st_uid != ::geteuid())
        return true;
    if (status.st_mode & S_IWOTH)
        return true;
    if (!(status.st_mode & S_IWGRP))
        return false;
    // A group that can write is the user's own when it is the user's primary group and names no
    // other member (a private group, as Debian gives each user).
    if (status.st_gid != ::getegid())
        return true;
    const group* owners = ::getgrgid(status.st_gid);
    const passwd* user = ::getpwuid(::geteuid());
    if (!owners || !user)
        return true;
    for (char** member = owners->gr_mem; *member; ++member)
        if (std::strcmp(*member, user->pw_name) != 0)
            return true;
    return false;
}

bool OwnedByRunningUser(std::intptr_t handle)
{
    struct stat status {};
    return ::fstat(int(handle), &status) == 0 && status.st_uid == ::geteuid();
}
