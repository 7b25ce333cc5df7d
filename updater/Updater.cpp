#include "Updater.h"

#include "PlainFileName.h"
#include "platform/download/Download.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>

namespace {

const QString UpdaterSection = QStringLiteral("Updater");

// The same three columns as the remote list; a name appears once, letter case counting.
const QString CreateLocalFileList = QStringLiteral(
    "CREATE TABLE IF NOT EXISTS `file list` ("
    "id INTEGER PRIMARY KEY AUTOINCREMENT, "
    "`file name` TEXT NOT NULL UNIQUE, "
    "version INTEGER NOT NULL DEFAULT 0)");


} // namespace

QString orvaneExecutable(const QString& programFolder)
{
    return QDir(programFolder).filePath(QStringLiteral("Orvane" ORVANE_EXECUTABLE_SUFFIX));
}

void startProgram(const QString& executable)
{
    QProcess::startDetached(executable, {}, QFileInfo(executable).absolutePath());
}

Updater::Updater(const QString& programFolder, const Settings& settings,
                 StartProgram startProgram, Report report)
    : m_programFolder(programFolder),
      m_settings(settings),
      m_startProgram(std::move(startProgram)),
      m_report(std::move(report)),
      m_downloads(programFolder)
{
}

void Updater::run()
{
    if (!createRunningMarker()) {
        // Without a writable program folder nothing can be put in place or fetched; while
        // another updater holds the marker, the files are that one's to handle.
        startOrvane();
        return;
    }
    try {
        const PublisherKey key = publisherKey();
        if (!m_downloads.create()) {
            // Another user's folder stands where the downloads wait: nothing from it is put
            // in place, and nothing is fetched into it.
            startOrvane();
            m_runningMarker.close();
            return;
        }
        const QStringList discarded = m_downloads.putInPlace(key);
        startOrvane();
        const QString baseAddress = downloadBaseAddress();
        connectDatabases();
        openLists();
        forgetVersions(discarded);
        fetchNewerFiles(key, baseAddress);
    } catch (const SettingsError& e) {
        startOrvane();
        m_report(e.message());
    } catch (const db::DbError& e) {
        m_report(e.message());
    } catch (const std::exception& e) {
        // Whatever else fails (the digest library, say), the user still gets the program.
        startOrvane();
        m_report(QString::fromUtf8(e.what()));
    }
    m_runningMarker.close();
}

bool Updater::createRunningMarker()
{
    m_runningMarker.setFileName(QDir(m_programFolder).filePath(QStringLiteral("ApplicationRunningFile.txt")));
    // Emptied only once it is ours: another updater's marker is left as it is.
    if (!m_runningMarker.open(QIODevice::ReadWrite))
        return false;
    if (!lockExclusively(m_runningMarker)) {
        m_runningMarker.close();
        return false;
    }
    m_runningMarker.resize(0);
    return true;
}

PublisherKey Updater::publisherKey() const
{
    const auto key = PublisherKey::fromBase64(m_settings.publisherPublicKey());
    if (!key)
        throw m_settings.unusable(UpdaterSection, QStringLiteral("PublisherPublicKey"),
                              QStringLiteral("the public key written by orvane-publish keygen"));
    return *key;
}

QString Updater::downloadBaseAddress() const
{
    const QString address = m_settings.downloadBaseAddress();
    if (!download::isAllowedAddress(address))
        throw m_settings.unusable(UpdaterSection, QStringLiteral("DownloadBaseAddress"),
                              QStringLiteral("an https:// address"));
    return address;
}

void Updater::startOrvane()
{
    if (m_orvaneStarted)
        return;
    m_orvaneStarted = true;
    m_startProgram(orvaneExecutable(m_programFolder));
}

void Updater::connectDatabases()
{
    fdcMain = db::Connection::openMariaDb(m_settings.database());
    fdcLocal = db::Connection::openSqlite(QDir(m_programFolder).filePath(QStringLiteral("Local.db")));
    fdcLocal->executeDirect(CreateLocalFileList);
}

void Updater::openLists()
{
    qrFileList.emplace(*fdcMain);
    qrFileList->sql() << QStringLiteral("SELECT * FROM `file list`") << QStringLiteral("ORDER BY id");
    qrFileList->open();
    qrLocalFileList.emplace(*fdcLocal);
    qrLocalFileList->sql() << QStringLiteral("SELECT * FROM `file list`") << QStringLiteral("ORDER BY id");
    qrLocalFileList->open();
}

// A waiting file that was altered after its download was thrown away: its recorded version
// goes back to 0, so this run fetches it again.
void Updater::forgetVersions(const QStringList& fileNames)
{
    for (const QString& fileName : fileNames)
        if (qrLocalFileList->locate(QStringLiteral("file name"), {fileName}))
            recordVersion(0);
}

void Updater::fetchNewerFiles(const PublisherKey& key, const QString& baseAddress)
{
    for (; !qrFileList->eof(); qrFileList->next()) {
        const QString fileName = qrFileList->fieldByName(QStringLiteral("file name")).asString();
        // A name that is not plain could reach outside the program folder: never used.
        if (!isPlainFileName(fileName))
            continue;
        const qint64 remoteVersion = qrFileList->fieldByName(QStringLiteral("version")).asInteger();
        if (!qrLocalFileList->locate(QStringLiteral("file name"), {fileName})) {
            qrLocalFileList->insert();
            qrLocalFileList->fieldByName(QStringLiteral("file name")).setValue(fileName);
            qrLocalFileList->fieldByName(QStringLiteral("version")).setValue(0);
            qrLocalFileList->post();
        }
        // A failed fetch leaves the local version as it was, so the next start tries again.
        if (qrLocalFileList->fieldByName(QStringLiteral("version")).asInteger() < remoteVersion
            && m_downloads.fetch(baseAddress, fileName, remoteVersion, key))
            recordVersion(remoteVersion);
    }
}

void Updater::recordVersion(qint64 version)
{
    qrLocalFileList->edit();
    qrLocalFileList->fieldByName(QStringLiteral("version")).setValue(version);
    qrLocalFileList->post();
}
