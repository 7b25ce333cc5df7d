#pragma once

#include "Folder.h"
#include "Signature.h"
#include "VersionFloor.h"

#include <QString>

#include <functional>
#include <optional>

// The download folder "Downloaded" in the program folder: files fetched on one run wait here
// for the next. The folder is writable by the user, and perhaps by others, so nothing in it is
// trusted: each waiting file keeps its signature (in ".signatures" inside it) and is checked
// again just before it is put in place, no link in it is ever followed, and every file the
// updater writes there is created afresh under its own name. Names beginning with a dot are
// the updater's own (the signatures, files still arriving): no plain file name begins so, and
// the move into the program folder passes them by.
class DownloadFolder {
public:
    explicit DownloadFolder(const QString& programFolder);

    QString path() const { return m_path; }

    // Holds the program folder, the download folder and its signature folder open, making the
    // two where they are missing or where a link or a file stands in their place, and removes
    // the program files an earlier start set aside. False when either folder is a folder of
    // another user: then nothing is put in place or fetched.
    bool create();

    // Replaces each program file by a copy of its waiting download, made from the very bytes
    // that were checked against the kept signature. A waiting file that no longer matches, or
    // that is not a plain file with one name (a link, say), or that is older than the file's
    // version floor, is deleted and its name returned, so that it can be fetched again. One that
    // cannot be replaced waits for a later start. Each file put in place raises its floor to
    // its version.
    QStringList putInPlace(const PublisherKey& key, VersionFloor& floor) const;

    // Fetches "<baseAddress><fileName>.sig", then the file itself, and keeps the file waiting
    // only when the signature is the publisher's, names this file and version, and matches
    // the bytes that arrived. On any failure nothing new is left in the folder.
    bool fetch(const QString& baseAddress, const QString& fileName, qint64 version,
               const PublisherKey& key) const;

    // For tests: runs after a waiting file passed its check, just before it is put in place.
    void setBeforePlacing(std::function<void(const QString& fileName)> hook)
    {
        m_beforePlacing = std::move(hook);
    }

private:
    enum class Placing { Placed, Waits, Discarded };
    Placing place(const QString& fileName, const PublisherKey& key, VersionFloor& floor) const;
    Placing discard(const QString& fileName) const;

    QString m_programPath;
    QString m_path;
    std::optional<Folder> m_program;
    std::optional<Folder> m_downloads;
    std::optional<Folder> m_signatures;
    std::function<void(const QString& fileName)> m_beforePlacing;
};
