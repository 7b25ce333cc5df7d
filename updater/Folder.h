#pragma once

#include <QFile>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <memory>
#include <optional>

// A folder held open. Names are looked up in the folder itself, whatever becomes of the path
// that led to it, and no member follows a symbolic link at the name it is given: what someone
// else can write into a folder cannot steer these calls to a file elsewhere.
// The updater's calls of the operating system on files are made here and nowhere else: this
// header is the same everywhere; each system has its own Folder_<system>.cpp.
class Folder {
public:
    // The permission bits of a file, as the system keeps them.
    using Mode = unsigned;

    // The folder at `path`, links on the way followed: the program folder is wherever the
    // updater was started from.
    static std::optional<Folder> open(const QString& path);

    // The folder `name` in this one, when it is a folder of the running user's own. Anything
    // else standing at that name that can be removed (a link, a file) is removed and a new
    // folder made in its place; a folder of another user is left as it is and not returned.
    std::optional<Folder> ownSubfolder(const QString& name) const;

    // Whether anyone but the running user and the system's own administrators may add, replace
    // or remove entries of the folder, or give themselves the right to: whoever may, chooses
    // what runs from it.
    bool othersMayChange() const;

    // Every name in the folder but "." and "..", in the order the system gives them.
    QStringList entries() const;

    // A new empty file, opened for reading and writing. Whatever had the name before (a file
    // left by a crash, a link) is removed first; the name is then created afresh, so the file
    // returned is ours and nowhere else. With a mode, the file gets exactly those permissions.
    std::unique_ptr<QFile> createExclusive(const QString& name,
                                           std::optional<Mode> mode = std::nullopt) const;

    // The regular file `name` opened for reading and writing as it is, created empty when there
    // is none; null when a link, a folder or anything but a plain file stands at the name.
    std::unique_ptr<QFile> openOrCreate(const QString& name) const;

    // The entry `name` opened for reading; null when it is a link or cannot be opened. Opening
    // never waits (on a pipe, say).
    std::unique_ptr<QFile> openForReading(const QString& name) const;

    // The permissions of the regular file `name`; empty when there is none (or a link).
    std::optional<Mode> fileMode(const QString& name) const;

    // Removes the entry `name` (a link itself, never what it leads to).
    bool remove(const QString& name) const;

    // Moves the entry `name` of `from` to `newName` in `to`, replacing a file there, in one step.
    // Where the system cannot replace a file in use (Windows: a running program, a loaded
    // library), that file is first renamed to a set-aside name in `to` (PlainFileName.h).
    static bool rename(const Folder& from, const QString& name, const Folder& to,
                       const QString& newName);

    Folder(Folder&& other) noexcept;
    Folder& operator=(Folder&& other) noexcept;
    Folder(const Folder&) = delete;
    Folder& operator=(const Folder&) = delete;
    ~Folder();

private:
    // The system's handle of the open folder, wide enough for any system's kind; -1 for none.
    explicit Folder(std::intptr_t handle) : m_handle(handle) {}
    std::intptr_t m_handle = -1;
};

// What an open file is.
struct FileKind {
    bool regular = false;   // a plain file, not a folder, pipe or device
    qint64 links = 0;       // names it has in the file system
};

std::optional<FileKind> kindOf(const QFile& file);

// Takes the lock on the whole open file that only one holder at a time can have, without
// waiting; false when another holds it. The lock lasts until the file is closed.
bool lockExclusively(const QFile& file);
