#pragma once

#include "DownloadFolder.h"
#include "VersionFloor.h"
#include "platform/data/Query.h"
#include "shared/Settings.h"

#include <QFile>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

// One run of the updater, top to bottom: refuse a program folder that other users of the
// computer may change (its programs are not theirs to choose), hold the running marker (locked, so that one updater
// at a time works on the program folder; a second one only starts Orvane), put the files
// downloaded on the previous run in place, start Orvane, then fetch every file whose remote
// version is newer than the local one, for the next start. Nothing is shown but a message when
// the remote list cannot be read or a setting is missing; the program's hidden main window with
// its two grids is not built, since nobody ever sees it.
class Updater {
public:
    using StartProgram = std::function<void(const QString& executable)>;
    using Report = std::function<void(const QString& text)>;

    Updater(const QString& programFolder, const Settings& settings, StartProgram startProgram,
            Report report);

    void run();

private:
    bool programFolderIsPrivate();
    bool createRunningMarker();
    PublisherKey publisherKey() const;
    QString downloadBaseAddress() const;
    void startOrvane();
    void openLocalList();
    void raiseFloorsToInstalled();
    void takeInstalledAsLocal();
    void openRemoteList();
    void forgetVersions(const QStringList& fileNames);
    void fetchNewerFiles(const PublisherKey& key, const QString& baseAddress);
    void recordVersion(qint64 version);

    QString m_programFolder;
    Settings m_settings;
    StartProgram m_startProgram;
    Report m_report;
    DownloadFolder m_downloads;
    std::unique_ptr<QFile> m_runningMarker;
    bool m_orvaneStarted = false;

    std::unique_ptr<db::Connection> fdcMain;
    std::unique_ptr<db::Connection> fdcLocal;
    std::optional<db::Query> qrFileList;
    std::optional<db::Query> qrLocalFileList;
    std::optional<VersionFloor> m_floor;
    QList<std::pair<QString, qint64>> m_installed;
};

// What the updater says when other users may change the program folder.
QString folderOpenToOthersMessage(const QString& programFolder);

// The accounting program's executable in the program folder.
QString orvaneExecutable(const QString& programFolder);

// Starts a program on its own, without waiting for it or looking at the outcome.
void startProgram(const QString& executable);
