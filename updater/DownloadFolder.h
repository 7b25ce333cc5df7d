#pragma once

#include "Signature.h"

#include <QString>

// The download folder "Downloaded" in the program folder: files fetched on one run wait here
// for the next. The folder is writable by the user, so each waiting file keeps its signature
// (in ".signatures" inside it) and is checked again just before it is put in place. Names
// beginning with a dot are the updater's own (the signatures, files still arriving): no plain
// file name begins so, and the move into the program folder passes them by.
class DownloadFolder {
public:
    explicit DownloadFolder(const QString& programFolder);

    QString path() const { return m_folder; }
    bool create() const;

    // Replaces each program file by its waiting download when the download still matches its
    // kept signature; one that no longer matches is deleted, and its name is returned so that
    // it can be fetched again. A file that cannot be replaced (in use) waits for a later start.
    QStringList putInPlace(const PublisherKey& key) const;

    // Fetches "<baseAddress><fileName>.sig", then the file itself, and keeps the file waiting
    // only when the signature is the publisher's, names this file and version, and matches
    // the bytes that arrived. On any failure nothing new is left in the folder.
    bool fetch(const QString& baseAddress, const QString& fileName, qint64 version,
               const PublisherKey& key) const;

private:
    QString waiting(const QString& fileName) const;
    QString keptSignature(const QString& fileName) const;
    QString arriving(const QString& fileName) const;
    bool stillAsSigned(const QString& fileName, const PublisherKey& key) const;

    QString m_programFolder;
    QString m_folder;
};

// Moves `from` onto `to` in one step, replacing a file there. False when it cannot (a folder
// stands there, the file is in use, the folder is read-only); nothing changes then.
bool replaceFile(const QString& from, const QString& to);
