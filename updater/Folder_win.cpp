#include "Folder.h"

#include "PlainFileName.h"
#include "shared/PrivateFolder.h"

#include <QDir>

#include <windows.h>
#include <aclapi.h>
#include <io.h>

#include <fcntl.h>

#include <vector>

// Windows opens names by path only. A folder is therefore held by a handle that shares neither
// deletion nor renaming, so while it is open nobody can move it away or put something else at
// its path, and each name is looked up under the path the system reports for that handle now,
// not under the path it was opened by. Entries are opened with FILE_FLAG_OPEN_REPARSE_POINT, so
// a symbolic link or junction is opened as itself and then recognised by its attributes, never
// followed.

namespace {

HANDLE handleOf(std::intptr_t handle)
{
    return reinterpret_cast<HANDLE>(handle);
}

std::wstring wide(const QString& text)
{
    return text.toStdWString();
}

// A name is one entry of the folder: nothing that would reach another folder or a stream of a
// file. Paths below are given in the "\\?\" form, which takes a name as it is, so a trailing
// dot or blank, which other programs would strip, is refused too.
bool isEntryName(const QString& name)
{
    static const QString forbidden = QStringLiteral("\\/:*?\"<>|");
    if (name.isEmpty() || name.endsWith(u'.') || name.endsWith(u' '))
        return false;
    for (const QChar c : name)
        if (c.unicode() < 32 || forbidden.contains(c))
            return false;
    return true;
}

// The folder's path as the system knows it at this moment ("\\?\C:\..."), so long names need
// no special case.
std::wstring currentPath(HANDLE folder)
{
    std::vector<wchar_t> buffer(MAX_PATH);
    for (;;) {
        const DWORD length = GetFinalPathNameByHandleW(folder, buffer.data(), DWORD(buffer.size()),
                                                       FILE_NAME_NORMALIZED | VOLUME_NAME_DOS);
        if (length == 0)
            return {};
        if (length < buffer.size())
            return std::wstring(buffer.data(), length);
        buffer.resize(length + 1);
    }
}

std::wstring entryPath(std::intptr_t folder, const QString& name)
{
    if (!isEntryName(name))
        return {};
    const std::wstring path = currentPath(handleOf(folder));
    if (path.empty())
        return {};
    return path + L'\\' + wide(name);
}

std::optional<BY_HANDLE_FILE_INFORMATION> informationOf(HANDLE handle)
{
    BY_HANDLE_FILE_INFORMATION information {};
    if (!GetFileInformationByHandle(handle, &information))
        return std::nullopt;
    return information;
}

bool isReparsePoint(DWORD attributes)
{
    return attributes & FILE_ATTRIBUTE_REPARSE_POINT;
}

bool isFolder(DWORD attributes)
{
    return attributes & FILE_ATTRIBUTE_DIRECTORY;
}

// Neither deletion nor renaming shared: the folder stays where it is while it is held.
HANDLE openFolder(const std::wstring& path, DWORD flags)
{
    return CreateFileW(path.c_str(), FILE_LIST_DIRECTORY | FILE_TRAVERSE | READ_CONTROL,
                       FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                       FILE_FLAG_BACKUP_SEMANTICS | flags, nullptr);
}

// Removes the entry at `path` itself: a link or junction to a folder is removed as a folder
// entry, what it leads to is untouched. A real folder is left, as unlinking one fails elsewhere.
bool removeEntry(const std::wstring& path)
{
    const DWORD attributes = GetFileAttributesW(path.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES)
        return false;
    if (isFolder(attributes)) {
        if (!isReparsePoint(attributes))
            return false;
        return RemoveDirectoryW(path.c_str());
    }
    if (attributes & FILE_ATTRIBUTE_READONLY)
        SetFileAttributesW(path.c_str(), attributes & ~DWORD(FILE_ATTRIBUTE_READONLY));
    return DeleteFileW(path.c_str());
}

// The QFile reads and writes through the handle itself; closing the file closes the handle.
std::unique_ptr<QFile> fileOf(HANDLE handle, QIODevice::OpenMode mode)
{
    if (handle == INVALID_HANDLE_VALUE)
        return nullptr;
    const int descriptor = _open_osfhandle(reinterpret_cast<intptr_t>(handle),
                                           (mode & QIODevice::WriteOnly ? _O_RDWR : _O_RDONLY)
                                               | _O_BINARY);
    if (descriptor < 0) {
        CloseHandle(handle);
        return nullptr;
    }
    auto file = std::make_unique<QFile>();
    if (!file->open(descriptor, mode, QFileDevice::AutoCloseHandle)) {
        _close(descriptor);
        return nullptr;
    }
    return file;
}

HANDLE nativeHandleOf(const QFile& file)
{
    const int descriptor = file.handle();
    if (descriptor < 0)
        return INVALID_HANDLE_VALUE;
    return reinterpret_cast<HANDLE>(_get_osfhandle(descriptor));
}

} // namespace

Folder::Folder(Folder&& other) noexcept : m_handle(other.m_handle)
{
    other.m_handle = -1;
}

Folder& Folder::operator=(Folder&& other) noexcept
{
    if (this != &other) {
        if (m_handle != -1)
            CloseHandle(handleOf(m_handle));
        m_handle = other.m_handle;
        other.m_handle = -1;
    }
    return *this;
}

Folder::~Folder()
{
    if (m_handle != -1)
        CloseHandle(handleOf(m_handle));
}

std::optional<Folder> Folder::open(const QString& path)
{
    const HANDLE handle = openFolder(wide(QDir::toNativeSeparators(path)), 0);
    if (handle == INVALID_HANDLE_VALUE)
        return std::nullopt;
    Folder folder(reinterpret_cast<std::intptr_t>(handle));
    const auto information = informationOf(handle);
    if (!information || !isFolder(information->dwFileAttributes))
        return std::nullopt;
    return folder;
}

std::optional<Folder> Folder::ownSubfolder(const QString& name) const
{
    const std::wstring path = entryPath(m_handle, name);
    if (path.empty())
        return std::nullopt;
    HANDLE handle = openFolder(path, FILE_FLAG_OPEN_REPARSE_POINT);
    if (handle != INVALID_HANDLE_VALUE) {
        const auto information = informationOf(handle);
        if (information && isFolder(information->dwFileAttributes)
            && !isReparsePoint(information->dwFileAttributes)) {
            Folder folder(reinterpret_cast<std::intptr_t>(handle));
            if (!OwnedByRunningUser(folder.m_handle))
                return std::nullopt;
            return folder;
        }
        CloseHandle(handle);
    }
    // Nothing, or something that is not a plain folder (a file, a link, a junction), stands at
    // the name: it gives way to a new folder.
    if (GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES)
        removeEntry(path);
    if (!CreateDirectoryW(path.c_str(), nullptr))
        return std::nullopt;
    handle = openFolder(path, FILE_FLAG_OPEN_REPARSE_POINT);
    if (handle == INVALID_HANDLE_VALUE)
        return std::nullopt;
    Folder folder(reinterpret_cast<std::intptr_t>(handle));
    const auto information = informationOf(handle);
    if (!information || !isFolder(information->dwFileAttributes)
        || isReparsePoint(information->dwFileAttributes) || !OwnedByRunningUser(folder.m_handle))
        return std::nullopt;
    return folder;
}

bool Folder::othersMayChange() const
{
    return OthersMayChangeFolder(m_handle);
}

QStringList Folder::entries() const
{
    const std::wstring folder = currentPath(handleOf(m_handle));
    if (folder.empty())
        return {};
    const std::wstring pattern = folder + L"\\*";
    WIN32_FIND_DATAW entry {};
    const HANDLE listing = FindFirstFileExW(pattern.c_str(), FindExInfoBasic, &entry,
                                            FindExSearchNameMatch, nullptr, 0);
    if (listing == INVALID_HANDLE_VALUE)
        return {};
    QStringList names;
    do {
        const QString name = QString::fromWCharArray(entry.cFileName);
        if (name != QLatin1String(".") && name != QLatin1String(".."))
            names << name;
    } while (FindNextFileW(listing, &entry));
    FindClose(listing);
    return names;
}

std::unique_ptr<QFile> Folder::createExclusive(const QString& name, std::optional<Mode>) const
{
    // Windows keeps no permission bits to carry over: a new file takes its rights from the
    // folder, as the file it replaces did, so the mode is not needed here.
    const std::wstring path = entryPath(m_handle, name);
    if (path.empty())
        return nullptr;
    removeEntry(path);
    // CREATE_NEW fails on any entry at the name, a link included: the file made is a new one.
    return fileOf(CreateFileW(path.c_str(), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ, nullptr,
                              CREATE_NEW, FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT,
                              nullptr),
                  QIODevice::ReadWrite);
}

std::unique_ptr<QFile> Folder::openOrCreate(const QString& name) const
{
    const std::wstring path = entryPath(m_handle, name);
    if (path.empty())
        return nullptr;
    const HANDLE handle = CreateFileW(path.c_str(), GENERIC_READ | GENERIC_WRITE,
                                      FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_ALWAYS,
                                      FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    if (handle == INVALID_HANDLE_VALUE)
        return nullptr;
    const auto information = informationOf(handle);
    if (!information || isReparsePoint(information->dwFileAttributes)
        || isFolder(information->dwFileAttributes) || GetFileType(handle) != FILE_TYPE_DISK) {
        CloseHandle(handle);
        return nullptr;
    }
    return fileOf(handle, QIODevice::ReadWrite);
}

std::unique_ptr<QFile> Folder::openForReading(const QString& name) const
{
    const std::wstring path = entryPath(m_handle, name);
    if (path.empty())
        return nullptr;
    // Nobody may write to the file while it is open; removing its name stays possible, as the
    // updater removes a waiting file it still reads from.
    const HANDLE handle = CreateFileW(path.c_str(), GENERIC_READ,
                                      FILE_SHARE_READ | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                                      FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    if (handle == INVALID_HANDLE_VALUE)
        return nullptr;
    const auto information = informationOf(handle);
    if (!information || isReparsePoint(information->dwFileAttributes)) {
        CloseHandle(handle);
        return nullptr;
    }
    return fileOf(handle, QIODevice::ReadOnly);
}

std::optional<Folder::Mode> Folder::fileMode(const QString& name) const
{
    const std::wstring path = entryPath(m_handle, name);
    if (path.empty())
        return std::nullopt;
    WIN32_FILE_ATTRIBUTE_DATA data {};
    if (!GetFileAttributesExW(path.c_str(), GetFileExInfoStandard, &data)
        || isFolder(data.dwFileAttributes) || isReparsePoint(data.dwFileAttributes))
        return std::nullopt;
    // There are no permission bits: that there is a regular file is all this answers.
    return Mode(0);
}

bool Folder::remove(const QString& name) const
{
    const std::wstring path = entryPath(m_handle, name);
    return !path.empty() && removeEntry(path);
}

bool Folder::rename(const Folder& from, const QString& name, const Folder& to,
                    const QString& newName)
{
    const std::wstring source = entryPath(from.m_handle, name);
    const std::wstring target = entryPath(to.m_handle, newName);
    if (source.empty() || target.empty())
        return false;
    constexpr DWORD replacing = MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH;
    if (MoveFileExW(source.c_str(), target.c_str(), replacing))
        return true;
    // A running program or a loaded library cannot be replaced, the updater's own and the
    // libraries it has loaded among them, but it can be renamed: it goes aside, the new file
    // takes its name, and the next start removes the old one. Without this an update of the
    // updater or of its libraries would wait for ever.
    const DWORD error = GetLastError();
    if (error != ERROR_ACCESS_DENIED && error != ERROR_SHARING_VIOLATION)
        return false;
    for (int n = 0; n < 10; ++n) {
        const std::wstring aside = entryPath(to.m_handle, setAsideName(newName, n));
        if (aside.empty())
            return false;
        if (!MoveFileExW(target.c_str(), aside.c_str(), MOVEFILE_WRITE_THROUGH))
            continue;   // that name is taken by an earlier one still in use
        if (MoveFileExW(source.c_str(), target.c_str(), replacing)) {
            DeleteFileW(aside.c_str());   // fails while in use; the next start tries again
            return true;
        }
        MoveFileExW(aside.c_str(), target.c_str(), MOVEFILE_WRITE_THROUGH);
        return false;
    }
    return false;
}

std::optional<FileKind> kindOf(const QFile& file)
{
    const HANDLE handle = nativeHandleOf(file);
    if (handle == INVALID_HANDLE_VALUE)
        return std::nullopt;
    const auto information = informationOf(handle);
    if (!information)
        return std::nullopt;
    const DWORD attributes = information->dwFileAttributes;
    const bool regular = GetFileType(handle) == FILE_TYPE_DISK && !isFolder(attributes)
        && !isReparsePoint(attributes);
    return FileKind{regular, qint64(information->nNumberOfLinks)};
}

bool lockExclusively(const QFile& file)
{
    const HANDLE handle = nativeHandleOf(file);
    if (handle == INVALID_HANDLE_VALUE)
        return false;
    OVERLAPPED whole {};
    return LockFileEx(handle, LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, MAXDWORD,
                      MAXDWORD, &whole);
}
