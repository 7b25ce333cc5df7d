/*
 * Keeps a folder as a directory descriptor and gives it to the `*at` calls with a single name, so
 * an operation starts at the held folder and not at its path. Names are encoded by `native` first,
 * and the descriptors of opened files end in `fileOf`, which hands them to a `QFile`. Checks on an
 * opened folder or file use `fstat` on its descriptor, so what was checked is what the caller
 * gets.
 */
#include "Folder.h"

#include "shared/PrivateFolder.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace {

QByteArray native(const QString& name)
{
    return QFile::encodeName(name);
}

// Takes over `handle`: the returned file closes it, and so does a failed open. A negative handle
// gives null, so callers can pass the result of `openat` unchecked.
std::unique_ptr<QFile> fileOf(int handle, QIODevice::OpenMode mode)
{
    if (handle < 0)
        return nullptr;
    auto file = std::make_unique<QFile>();
    if (!file->open(handle, mode, QFileDevice::AutoCloseHandle)) {
        ::close(handle);
        return nullptr;
    }
    return file;
}

} // namespace

Folder::Folder(Folder&& other) noexcept : m_handle(other.m_handle)
{
    // Without this both destructors would close the same descriptor number, which by then may
    // belong to another file.
    other.m_handle = -1;
}

Folder& Folder::operator=(Folder&& other) noexcept
{
    if (this != &other) {
        if (m_handle >= 0)
            ::close(m_handle);
        m_handle = other.m_handle;
        other.m_handle = -1;
    }
    return *this;
}

Folder::~Folder()
{
    if (m_handle >= 0)
        ::close(m_handle);
}

std::optional<Folder> Folder::open(const QString& path)
{
    const int handle = ::open(native(path).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (handle < 0)
        return std::nullopt;
    return Folder(handle);
}

std::optional<Folder> Folder::ownSubfolder(const QString& name) const
{
    const QByteArray n = native(name);
    constexpr int flags = O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;
    int handle = ::openat(m_handle, n.constData(), flags);
    // With these flags a link at the name fails with ELOOP or ENOTDIR, depending on the system.
    // Other errors, such as EACCES for an unreadable folder, leave the entry alone.
    if (handle < 0 && (errno == ENOENT || errno == ELOOP || errno == ENOTDIR)) {
        // Nothing, or something that is not a folder, stands at the name.
        if (errno != ENOENT)
            ::unlinkat(m_handle, n.constData(), 0);
        ::mkdirat(m_handle, n.constData(), 0777);
        // Decides the outcome for the unchecked calls above: if the removal or `mkdirat` failed,
        // this open fails too or finds a folder whose owner is checked below.
        handle = ::openat(m_handle, n.constData(), flags);
    }
    if (handle < 0)
        return std::nullopt;
    // Owns the handle from here on, so the early return below closes it.
    Folder folder(handle);
    struct stat status {};
    if (::fstat(handle, &status) != 0 || !S_ISDIR(status.st_mode) || status.st_uid != ::geteuid())
        return std::nullopt;
    return folder;
}

bool Folder::othersMayChange() const
{
    return OthersMayChangeFolder(m_handle);
}

QStringList Folder::entries() const
{
    // A handle of its own: reading a listing moves the handle's position.
    const int handle = ::openat(m_handle, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (handle < 0)
        return {};
    // On success the listing owns the handle, and `closedir` closes both.
    DIR* listing = ::fdopendir(handle);
    if (!listing) {
        ::close(handle);
        return {};
    }
    QStringList names;
    while (const dirent* entry = ::readdir(listing)) {
        const QString name = QFile::decodeName(entry->d_name);
        if (name != QLatin1String(".") && name != QLatin1String(".."))
            names << name;
    }
    ::closedir(listing);
    return names;
}

std::unique_ptr<QFile> Folder::createExclusive(const QString& name, std::optional<Mode> mode) const
{
    const QByteArray n = native(name);
    ::unlinkat(m_handle, n.constData(), 0);
    // O_EXCL makes this fail if the name is still there, as a folder is, or has come back since
    // the removal.
    const int handle = ::openat(m_handle, n.constData(),
                                O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    // The umask cuts the mode given to `openat`, but not that of `fchmod`.
    if (handle >= 0 && mode && ::fchmod(handle, *mode) != 0) {
        ::close(handle);
        ::unlinkat(m_handle, n.constData(), 0);
        return nullptr;
    }
    return fileOf(handle, QIODevice::ReadWrite);
}

std::unique_ptr<QFile> Folder::openOrCreate(const QString& name) const
{
    const int handle = ::openat(m_handle, native(name).constData(),
                                O_RDWR | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0666);
    struct stat status {};
    if (handle >= 0 && (::fstat(handle, &status) != 0 || !S_ISREG(status.st_mode))) {
        ::close(handle);
        return nullptr;
    }
    return fileOf(handle, QIODevice::ReadWrite);
}

std::unique_ptr<QFile> Folder::openForReading(const QString& name) const
{
    return fileOf(::openat(m_handle, native(name).constData(),
                           O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC),
                  QIODevice::ReadOnly);
}

std::optional<Folder::Mode> Folder::fileMode(const QString& name) const
{
    struct stat status {};
    if (::fstatat(m_handle, native(name).constData(), &status, AT_SYMLINK_NOFOLLOW) != 0
        || !S_ISREG(status.st_mode))
        return std::nullopt;
    // Drops the file type and the set-user-ID, set-group-ID and sticky bits: 0104755 becomes 0755.
    return Mode(status.st_mode & 0777);
}

bool Folder::remove(const QString& name) const
{
    return ::unlinkat(m_handle, native(name).constData(), 0) == 0;
}

// `renameat` can replace even a running program, whose old file lives on until it is closed, so
// nothing is set aside here. Both folders must be on one file system.
bool Folder::rename(const Folder& from, const QString& name, const Folder& to,
                    const QString& newName)
{
    return ::renameat(from.m_handle, native(name).constData(), to.m_handle,
                      native(newName).constData()) == 0;
}

std::optional<FileKind> kindOf(const QFile& file)
{
    struct stat status {};
    if (::fstat(file.handle(), &status) != 0)
        return std::nullopt;
    return FileKind{S_ISREG(status.st_mode), qint64(status.st_nlink)};
}

// The lock belongs to this opening of the file, so a second opening in the same process is refused
// as well.
bool lockExclusively(const QFile& file)
{
    return ::flock(file.handle(), LOCK_EX | LOCK_NB) == 0;
}
