#pragma once

#include "platform/data/Connection.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <utility>

// The lowest version of each program file the updater still fetches or puts in place: the
// highest it has fetched, put in place, or been told the setup program installed. It only rises,
// so neither the remote list nor whoever serves the files can bring back an older signed file
// (an old library with a known hole, say); a file withdrawn must be published again under a
// higher version. Kept in the local store beside the local file list.
class VersionFloor {
public:
    explicit VersionFloor(db::Connection& local);

    qint64 of(const QString& fileName) const;
    // Raises the floor to `version`; a lower one leaves it as it is.
    void raise(const QString& fileName, qint64 version);

private:
    db::Connection* m_local;
};

// The file the setup program writes into the program folder: the version of each file it
// installed, so that the updater never fetches or puts in place an older one, whatever waits in
// the download folder from before.
inline const QString InstalledVersionsFileName = QStringLiteral("Installed versions.txt");

// Its lines, "<file name> <version>" (a plain file name and a whole number of 1 or more); any
// other line is passed over.
QList<std::pair<QString, qint64>> parseInstalledVersions(const QByteArray& text);
