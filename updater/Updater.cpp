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

QString folderOpenToOthersMessage(const QString& programFolder)
{
    return QStringLiteral(
               "Other users of this computer may change the program folder %1, so its programs "
               "could be theirs: Updater puts nothing in place there and does not start Orvane. "
               "Install the program again, or let only your own account and the administrators "
               "change that folder.")
        .arg(QDir::toNativeSeparators(QDir::cleanPath(programFolder)));
}

void Updater::run()
{
    if (!programFolderIsPrivate()) {
        m_report(folderOpenToOthersMessage(m_programFolder));
        return;
    }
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
            m_runningMarker.reset();
            return;
        }
        openLocalList();
        raiseFloorsToInstalled();
        const QStringList discarded = m_downloads.putInPlace(key, *m_floor);
        startOrvane();
        const QString baseAddress = downloadBaseAddress();
        openRemoteList();
        forgetVersions(discarded);
        takeInstalledAsLocal();
        fetchNewerFiles(key, baseAddress);
    } catch (const SettingsError& e) {
        startOrvane();
        m_report(e.message());
    } catch (const db::DbError& e) {
        startOrvane();
        m_report(e.message());
    } catch (const std::exception& e) {
        // Whatever else fails (the digest library, say), the user still gets the program.
        startOrvane();
        m_report(QString::fromUtf8(e.what()));
    }
    m_runningMarker.reset();
}

bool Updater::programFolderIsPrivate()
{
    const auto folder = Folder::open(m_programFolder);
    return folder && !folder->othersMayChange();
}

bool Updater::createRunningMarker()
{
    // Opened in the program folder itself and never through a link: a link at the name would
    // have the marker emptied wherever it leads.
    const auto folder = Folder::open(m_programFolder);
    m_runningMarker = folder ? folder->openOrCreate(QStringLiteral("ApplicationRunningFile.txt"))
                             : nullptr;
    if (!m_runningMarker)
        return false;
    // Emptied only once it is ours: another updater's marker is left as it is.
    if (!lockExclusively(*m_runningMarker)) {
        m_runningMarker.reset();
        return false;
    }
    m_runningMarker->resize(0);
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

// The local store is opened before anything is put in place: the version floors are kept there.
void Updater::openLocalList()
{
    // SQLite opens by path and follows links: whatever stands at the name and is not a plain
    // file (a link to a file elsewhere, say) is removed first, and the store made anew.
    const QString localStore = QStringLiteral("Local.db");
    if (const auto folder = Folder::open(m_programFolder);
        folder && folder->entries().contains(localStore) && !folder->fileMode(localStore))
        folder->remove(localStore);
    fdcLocal = db::Connection::openSqlite(QDir(m_programFolder).filePath(localStore));
    fdcLocal->executeDirect(CreateLocalFileList);
    m_floor.emplace(*fdcLocal);
    qrLocalFileList.emplace(*fdcLocal);
    qrLocalFileList->sql() << QStringLiteral("SELECT * FROM `file list`") << QStringLiteral("ORDER BY id");
    qrLocalFileList->open();
}

// What the setup program installed is at least as new as what it says: the floors rise to it
// before anything waiting is put in place, so an older download left from before the setup is
// thrown away rather than put over a newer file.
void Updater::raiseFloorsToInstalled()
{
    const auto folder = Folder::open(m_programFolder);
    const auto file = folder ? folder->openForReading(InstalledVersionsFileName) : nullptr;
    m_installed = file ? parseInstalledVersions(file->read(64 * 1024)) : decltype(m_installed)();
    for (const auto& [fileName, version] : m_installed)
        m_floor->raise(fileName, version);
}

// The local list takes an installed version as the one at hand, so it is not fetched again.
void Updater::takeInstalledAsLocal()
{
    for (const auto& [fileName, version] : m_installed) {
        if (!qrLocalFileList->locate(QStringLiteral("file name"), {fileName})) {
            qrLocalFileList->insert();
            qrLocalFileList->fieldByName(QStringLiteral("file name")).setValue(fileName);
            qrLocalFileList->fieldByName(QStringLiteral("version")).setValue(version);
            qrLocalFileList->post();
        } else if (qrLocalFileList->fieldByName(QStringLiteral("version")).asInteger() < version) {
            recordVersion(version);
        }
    }
}

void Updater::openRemoteList()
{
    fdcMain = db::Connection::openMariaDb(m_settings.database());
    qrFileList.emplace(*fdcMain);
    qrFileList->sql() << QStringLiteral("SELECT * FROM `file list`") << QStringLiteral("ORDER BY id");
    qrFileList->open();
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
        // A failed fetch leaves the local version as it was, so the next start tries again. A
        // version below the floor is older than one this folder has had: never fetched.
        if (qrLocalFileList->fieldByName(QStringLiteral("version")).asInteger() < remoteVersion
            && remoteVersion >= m_floor->of(fileName)
            && m_downloads.fetch(baseAddress, fileName, remoteVersion, key)) {
            recordVersion(remoteVersion);
            m_floor->raise(fileName, remoteVersion);
        }
    }
}

void Updater::recordVersion(qint64 version)
{
    qrLocalFileList->edit();
    qrLocalFileList->fieldByName(QStringLiteral("version")).setValue(version);
    qrLocalFileList->post();
}
