/*
 * Runs the updater against a web server on this machine, a fresh database and a program folder on
 * disk, then checks what lies in that folder afterwards. A case normally calls install(),
 * publishes signed files and remote rows, and calls run() once per simulated start; a file fetched
 * by one start is put in place by the next. Nothing but disk and database carries over between
 * starts, since run() builds a new updater. The started program is a shell script that runs on its
 * own and logs a tag, so COMPARE_STARTS has to wait for it before folders are compared. The web
 * server and the two signing keys come from initTestCase and serve the whole suite, while
 * install() replaces the previous installation.
 */
#include "platform/download/Download.h"
#include "tests/support/TestDatabase.h"
#include "updater/DownloadFolder.h"
#include "updater/PlainFileName.h"
#include "updater/Signature.h"
#include "updater/Updater.h"
#include "updater/VersionFloor.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QSettings>
#include <QTemporaryDir>
#include <QScopeGuard>
#include <QTest>

#include <sys/stat.h>
#include <unistd.h>

namespace {

// Gives an empty array both for an empty file and for one that cannot be opened, so comparing with
// empty content also passes when there is no file. olderVersionsNeverComeBack uses that to expect
// that nothing was put in place.
QByteArray readFile(const QString& path)
{
    // Opening follows a symbolic link, so content alone cannot tell a link from a regular file;
    // cases that care also ask isSymLink() or linkCount().
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Makes the parent folders as needed, so callers can write straight to "Busy.dll/inside" or
// ".signatures/Help.txt.sig". A failed check marks the test as failed but returns from this helper
// alone; the calling case goes on.
void writeFile(const QString& path, const QByteArray& content)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    // Truncating rewrites the existing file instead of replacing it: its inode and hard links
    // stay, and a symbolic link at the path is written through.
    QVERIFY2(file.open(QIODevice::WriteOnly | QIODevice::Truncate), qPrintable(path));
    QCOMPARE(file.write(content), content.size());
}

// Links to the entry itself, not to what it may lead to; 0 when there is no entry.
qint64 linkCount(const QString& path)
{
    struct stat status {};
    return ::lstat(QFile::encodeName(path).constData(), &status) == 0 ? qint64(status.st_nlink) : 0;
}

// Every file under a folder with its content and link count, the folder's own link included.
QMap<QString, QByteArray> snapshot(const QString& folder)
{
    // The map sorts by relative path, so two snapshots compare equal whatever order the file
    // system lists the entries in.
    QMap<QString, QByteArray> files;
    // Hidden brings in the dot names such as ".signatures", and System the links that lead
    // nowhere. Without FollowSymlinks the iterator lists a linked folder but does not descend into
    // it.
    QDirIterator it(folder, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        // A file "help 1" with one name gives "help 1 (links 1)". The same bytes with a second
        // hard link give "(links 2)", so a link that was left or removed shows even where the
        // content is equal.
        files[QDir(folder).relativeFilePath(path)] =
            (QFileInfo(path).isDir() ? QByteArray("<folder>") : readFile(path)) + " (links "
            + QByteArray::number(linkCount(path)) + ')';
    }
    return files;
}

// The symbolic links at and under a path, which itself counts.
QStringList linksUnder(const QString& path)
{
    // Needs to come first: iterating over a path that is itself a link would list what lies behind
    // it and not report the link.
    if (QFileInfo(path).isSymLink())
        return {path};
    QStringList links;
    QDirIterator it(path, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext())
        if (const QString entry = it.next(); QFileInfo(entry).isSymLink())
            links << entry;
    return links;
}

// Copies files with their relative paths, hidden ones included, so a copied download folder keeps
// its ".signatures" folder. Empty subfolders are not carried over, because folders come into being
// only as parents of the files written.
void copyFolder(const QString& from, const QString& to)
{
    QDirIterator it(from, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        writeFile(to + u'/' + QDir(from).relativeFilePath(path), readFile(path));
    }
}

// One installed copy of the program: a program folder with a stand-in Orvane that notes each
// start in a log beside the folder, the folder on the test web server it updates from, and a
// remote file list in a database of its own.
class Installation {
public:
    // The program folder lives in a temporary folder of its own and the log beside it, so a logged
    // start never shows up as a change in programFiles().
    Installation(const QString& servedRoot, quint16 port, const SigningKey& publisher)
        : m_program(m_dir.path() + QStringLiteral("/program/")),
          m_log(m_dir.path() + QStringLiteral("/orvane-starts.log")),
          m_publisher(publisher)
    {
        // The served root is shared by the whole suite, so each installation takes the next
        // number, site1, site2 and so on. Files published by an earlier case or data row therefore
        // stay out of reach of this one's base address.
        static int installations = 0;
        const QString site = QStringLiteral("site%1").arg(++installations);
        m_online = servedRoot + u'/' + site + QStringLiteral("/online/");
        m_baseAddress = QStringLiteral("http://127.0.0.1:%1/%2/online/").arg(port).arg(site);
        QVERIFY(QDir().mkpath(m_online));
        QVERIFY(QDir().mkpath(m_program));
        // Tag "1" stands for the program as installed, before any update. A case that publishes a
        // new Orvane gives it another tag, so the log tells which of the two ran.
        installStandIn(orvaneExecutable(m_program), "1");

        // The settings file is written once the program folder exists and the database can be
        // reached. The two settings after it must follow, as they put this installation's address
        // and key over the values the file was written with.
        const db::ServerSettings remote = testsupport::freshDatabaseForCurrentTest();
        m_remoteDb = testsupport::connect(remote);
        m_ini = testsupport::writeSettingsFile(m_program, remote);
        setSetting(QStringLiteral("Updater/DownloadBaseAddress"), m_baseAddress);
        setSetting(QStringLiteral("Updater/PublisherPublicKey"), publisher.publicKey().toBase64());
    }

    QString program() const { return m_program; }
    QString online() const { return m_online; }

    // A script that appends its tag to the start log: what ran, and how often.
    QByteArray standIn(const char* tag) const
    {
        // The log path stands in single quotes so that the shell takes it as one word. Appending
        // keeps the earlier starts: tags "1" and then "2" leave two lines, in the order of the
        // starts.
        return "#!/bin/sh\necho " + QByteArray(tag) + " >> '" + QFile::encodeName(m_log) + "'\n";
    }

    // Adds the owner's execute permission, without which the script could not be started. Files
    // written by publish() get no such permission, yet firstRunFetchesNextRunPutsInPlace expects a
    // published Orvane to run once it is in place.
    void installStandIn(const QString& path, const char* tag) const
    {
        writeFile(path, standIn(tag));
        QFile(path).setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }

    void publish(const QString& name, const QByteArray& content, qint64 version)
    {
        publishSigned(m_publisher, name, content, version);
    }

    // Puts the file and its ".sig" into the served folder, over any earlier publication of that
    // name. The remote list is left alone: a case sets the version there itself, which lets it
    // announce one version and serve another.
    void publishSigned(const SigningKey& key, const QString& name, const QByteArray& content,
                       qint64 version)
    {
        writeFile(m_online + name, content);
        // The digest is read back from the served file, so the signature matches the bytes on
        // disk. It binds name, version and digest together, and the refusals cases break these one
        // at a time.
        const auto digest = digestOfFile(m_online + name);
        QVERIFY(digest);
        writeFile(m_online + name + QStringLiteral(".sig"), key.sign(name, version, *digest).toText());
    }

    void addRemote(const QString& name, qint64 version)
    {
        // Values are bound rather than pasted into the statement, so names such as "..\x" or
        // "C:\x" reach the table unchanged, without being read as escapes in an SQL string.
        db::Query insert(*m_remoteDb);
        insert.sql() << QStringLiteral("INSERT INTO `file list` (`file name`, version)")
                     << QStringLiteral("VALUES (:name, :version)");
        insert.bind(QStringLiteral("name"), name);
        insert.bind(QStringLiteral("version"), version);
        insert.execute();
    }

    // Has no WHERE clause and so changes the whole list; the cases that use it have a single
    // remote row. Lowering the number is allowed and is how a rollback is offered.
    void setRemoteVersions(qint64 version)
    {
        m_remoteDb->executeDirect(QStringLiteral("UPDATE `file list` SET version = %1").arg(version));
    }

    // Empties the list but keeps the table, so the updater still gets a valid answer, with no rows
    // in it.
    void clearRemote() { m_remoteDb->executeDirect(QStringLiteral("DELETE FROM `file list`")); }

    void setSetting(const QString& key, const QString& value)
    {
        // The QSettings object writes its changes when it is destroyed at the end of the method,
        // so the file is up to date before run() reads it.
        QSettings ini(m_ini, QSettings::IniFormat);
        ini.setValue(key, value);
    }

    void removeSetting(const QString& key)
    {
        QSettings ini(m_ini, QSettings::IniFormat);
        ini.remove(key);
    }

    // One start of the updater, with the real start of the program folder's Orvane.
    void run()
    {
        // A new Updater with freshly read settings stands for a new process: what one start leaves
        // for the next has to be on disk or in the database. Both callbacks record into this
        // object, which outlives the updater.
        Updater updater(
            m_program, Settings(m_ini),
            [this](const QString& executable) {
                // Counts what was asked for, while the log shows what really ran. COMPARE_STARTS
                // checks both, so neither a start that failed nor one that was asked for twice
                // goes unnoticed.
                ++starts;
                startProgram(executable);
            },
            [this](const QString& text) {
                // Keeps the number of starts at the moment of the latest message, which is how
                // failuresAreReported learns whether the program was started before the user was
                // told of the failure.
                messages << text;
                startsAtMessage = starts;
            });
        updater.run();
    }

    // Gives an empty list as long as nothing has been logged, since an absent log reads as empty
    // and empty lines are skipped.
    QStringList standInLog() const
    {
        return QString::fromUtf8(readFile(m_log)).split(u'\n', Qt::SkipEmptyParts);
    }

    // "name=version" for each row of the local list, in id order.
    QStringList localRows() const
    {
        // The check comes first because opening an SQLite database by path can create it, and
        // looking at the list must not make a store the updater did not. No store and an empty
        // store both give an empty list.
        const QString path = m_program + QStringLiteral("Local.db");
        if (!QFile::exists(path))
            return {};
        const auto local = db::Connection::openSqlite(path);
        db::Query list(*local);
        // Ordering by id makes the result comparable as a list. The expected lists in the cases
        // therefore follow the order in which rows entered the local store, not the alphabet.
        list.sql() << QStringLiteral("SELECT * FROM `file list`") << QStringLiteral("ORDER BY id");
        list.open();
        QStringList rows;
        for (; !list.eof(); list.next())
            rows << list.fieldByName(QStringLiteral("file name")).asString() + u'='
                        + QString::number(list.fieldByName(QStringLiteral("version")).asInteger());
        return rows;
    }

    QString downloadFolder() const { return m_program + QStringLiteral("Downloaded"); }

    // The files waiting to be put in place.
    QStringList waitingFiles() const
    {
        // Without QDir::Hidden the dot entries are left out, such as ".signatures" and the
        // ".Help.txt.part" working names. The result is sorted by name, and empty when the folder
        // does not exist.
        return QDir(downloadFolder()).entryList(QDir::Files, QDir::Name);
    }

    // Every file anywhere under the download folder, the updater's own ones included.
    QStringList everythingDownloaded() const
    {
        // Counts files and not folders, so an empty ".signatures" does not matter. One fetched
        // file gives two entries, itself and its kept signature; a working file left behind would
        // make a third.
        QStringList files;
        QDirIterator it(downloadFolder(), QDir::Files | QDir::Hidden | QDir::System,
                        QDirIterator::Subdirectories);
        while (it.hasNext())
            files << it.next();
        return files;
    }

    // The program folder's entries and their contents, without the updater's own bookkeeping.
    QMap<QString, QByteArray> programFiles() const
    {
        // Looks at the top level only: a subfolder appears as "<folder>" and changes inside it go
        // unseen. The settings file is part of the result, so an updater that altered it would be
        // noticed.
        QMap<QString, QByteArray> files;
        const QFileInfoList entries = QDir(m_program).entryInfoList(
            QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
        for (const QFileInfo& entry : entries) {
            const QString name = entry.fileName();
            // These entries change in an ordinary run and would spoil a before-and-after
            // comparison. The prefix match on "Local.db" also covers the side files SQLite puts
            // next to a database, such as "Local.db-journal".
            if (name == QLatin1String("Downloaded") || name.startsWith(QLatin1String("Local.db"))
                || name == QLatin1String("ApplicationRunningFile.txt"))
                continue;
            files[name] = entry.isDir() ? QByteArray("<folder>") : readFile(entry.filePath());
        }
        return files;
    }

    QByteArray programFile(const QString& name) const { return readFile(m_program + name); }

    // Raised by run() and never reset, so a case that starts the updater several times compares it
    // with the total so far.
    int starts = 0;
    // Stays -1 until a message appears, which keeps "no message" apart from "a message before any
    // start", where it would be 0.
    int startsAtMessage = -1;
    QStringList messages;

private:
    // Has to stay declared before m_program and m_log: members are initialised in the order of
    // declaration, and both take their value from this folder's path.
    QTemporaryDir m_dir;
    QString m_program;
    QString m_log;
    QString m_online;
    QString m_baseAddress;
    QString m_ini;
    // The key that publish() signs with and whose public half the settings file holds.
    // publishSigned() takes another key where a case needs a signature by someone else.
    SigningKey m_publisher;
    std::unique_ptr<db::Connection> m_remoteDb;
};

// Waits for the stand-in Orvane to have written what it was started for: it runs on its own.
#define COMPARE_STARTS(site, expected)                                                            \
    do {                                                                                         \
        QTRY_COMPARE_WITH_TIMEOUT((site).standInLog(), QStringList(expected), 15000);            \
        QCOMPARE((site).starts, int(QStringList(expected).size()));                              \
    } while (false)

// How an older signed file is offered after a newer one.
enum class Rollback {
    AfterDiscard,            // the waiting newer file was altered and thrown away
    BelowInstalled,          // the setup program installed a newer one
    WaitingOlderThanSetup,   // a newer setup came while an older download waited
};

// What is wrong with the publication in the refusals cases. None means that nothing is wrong with
// it and that the name itself is the reason to refuse.
enum class Tamper {
    None,
    FlipByte,
    Truncate,
    Lengthen,
    StrangerKey,
    OtherFilesSignature,
    OlderVersion,
    NoSignature,
};

// What is planted in the download folder by someone who can write there.
enum class Plant {
    LinkToFile,
    LinkToFolder,
    // A hard link is a regular file in its own right, with no link target to see; only its link
    // count, 2 instead of 1, gives it away.
    HardLink,
};

// What happens to a waiting file between its check and its placing.
enum class Swap {
    OtherFile,
    // Keeps the same inode, so a handle opened for the check would read the new bytes. The other
    // two put a new entry at the name and leave a file already open as it was.
    RewrittenInPlace,
    LinkOutside,
};

} // namespace

// Lets the test tables carry these enums as column values. The declarations specialise a Qt
// template, so they stand at global scope, outside the unnamed namespace.
Q_DECLARE_METATYPE(Rollback)
Q_DECLARE_METATYPE(Tamper)
Q_DECLARE_METATYPE(Plant)
Q_DECLARE_METATYPE(Swap)

class tst_updater : public QObject {
    Q_OBJECT

private slots:
    // Qt Test runs this one first and once, before any case; cleanupTestCase runs after the last.
    void initTestCase();
    void cleanupTestCase();

    // A slot whose name ends in "_data" fills the table for the slot of the same name, which then
    // runs once for each row. The pairing goes by name, so the two must be renamed together.
    void plainFileNames_data();
    void plainFileNames();
    void downloadAddresses_data();
    void downloadAddresses();
    void signatureTextHasOneForm_data();
    void signatureTextHasOneForm();

    void firstRunFetchesNextRunPutsInPlace();
    void onlyNewerVersionsAreFetched_data();
    void onlyNewerVersionsAreFetched();
    void namesDifferingInCaseAreDifferentFiles();
    void emptyRemoteListChangesNothing();
    void refusals_data();
    void refusals();
    void fileThatCannotBeReplacedWaits();
    void alteredWaitingFileIsNotPutInPlace();
    void programFolderNotWritable();
    void failuresAreReported_data();
    void failuresAreReported();
    void publisherTool();
    void longNames_data();
    void longNames();
    void plantedEntries_data();
    void plantedEntries();
    void foldersOfAnotherUserAreRefused_data();
    void foldersOfAnotherUserAreRefused();
    void waitingFileChangedAfterItsCheck_data();
    void waitingFileChangedAfterItsCheck();
    void secondUpdaterOnlyStartsOrvane();
    void installedVersions_data();
    void installedVersions();
    void olderVersionsNeverComeBack_data();
    void olderVersionsNeverComeBack();
    void programFolderOthersMayChange_data();
    void programFolderOthersMayChange();
    void setAsideFilesAreRemoved();
    void linksAtMarkerAndStoreAreNotFollowed_data();
    void linksAtMarkerAndStoreAreNotFollowed();

private:
    Installation& install();

    // The root the web server serves. Each installation has a numbered folder below it, and what
    // is published there stays until the suite ends.
    QTemporaryDir m_served;
    QProcess m_server;
    // Zero until initTestCase has read the port from the server's output; an installation built
    // earlier would get an address that leads nowhere.
    quint16 m_port = 0;
    // Optional because the keys are made in initTestCase and not with the test object. The
    // stranger's key is never written into a settings file, so what it signs has to be refused.
    std::optional<SigningKey> m_publisher;
    std::optional<SigningKey> m_stranger;
    // Holds one installation at a time. It lives in the test object so that a case can work with a
    // reference.
    std::unique_ptr<Installation> m_site;
};

// Makes the two keys and starts the web server once, since neither depends on a case. The data
// functions need the keys too: signatureTextHasOneForm_data signs its sample text with the
// publisher's.
void tst_updater::initTestCase()
{
    m_publisher = SigningKey::generate();
    m_stranger = SigningKey::generate();

    // A real web server on this machine, on a port of its choosing, serving m_served.
    m_server.setStandardErrorFile(QProcess::nullDevice());
    // Port 0 lets the system pick a free one, so test runs side by side do not collide. The "-u"
    // switch turns off output buffering; without it the line naming the port could sit in Python's
    // buffer, since its output goes to a pipe. The server's request log goes to standard error,
    // which is discarded so that it cannot fill a pipe nobody reads.
    m_server.start(QStringLiteral("python3"),
                   {QStringLiteral("-u"), QStringLiteral("-m"), QStringLiteral("http.server"),
                    QStringLiteral("0"), QStringLiteral("--bind"), QStringLiteral("127.0.0.1"),
                    QStringLiteral("--directory"), m_served.path()});
    QVERIFY(m_server.waitForStarted());
    static const QRegularExpression portLine(QStringLiteral("port ([0-9]+)"));
    // Output is gathered over several reads, because the line with the port need not arrive in one
    // piece.
    QByteArray output;
    QRegularExpressionMatch match;
    // The server announces itself with words like "port 41234", from which the expression takes
    // 41234. The 30 seconds apply to each wait for output, not to the loop as a whole.
    while (!(match = portLine.match(QString::fromUtf8(output))).hasMatch()) {
        QVERIFY2(m_server.waitForReadyRead(30000), "the test web server did not start");
        output += m_server.readAllStandardOutput();
    }
    m_port = quint16(match.captured(1).toUInt());
}

void tst_updater::cleanupTestCase()
{
    // The installation goes first, and its database connection with it, while the test run is
    // still in order. The server does not end by itself, so it is killed and then waited for,
    // which leaves no child process behind.
    m_site.reset();
    m_server.kill();
    m_server.waitForFinished();
}

// Builds a new installation and drops the previous one, so a reference from an earlier call must
// not be used afterwards. Called once in each run of a case, it gives every data row its own
// program folder, served folder and freshly filled database.
Installation& tst_updater::install()
{
    m_site = std::make_unique<Installation>(m_served.path(), m_port, *m_publisher);
    return *m_site;
}

// The names accepted here are those the updater may use as a single entry of a folder. Names that
// Windows reserves are refused on this system too, so the rule does not depend on where it runs.
void tst_updater::plainFileNames_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("accepted");
    // Near misses that must stay allowed: two dots inside a name do not lead upwards, and COM10,
    // LPT0, "CONSOLE.txt" and "nul_file" resemble device names without being any.
    for (const char* name : {"Orvane", "Updater.exe", "libcrypto-3_x64.dll", "a..b", "COM10",
                             "CONSOLE.txt", "nul_file", "LPT0"})
        QTest::newRow(name) << QString::fromLatin1(name) << true;
    QTest::newRow("empty") << QString() << false;
    // These leave the folder, hide the entry, name a Windows device or hold a character that is
    // not allowed. A device name counts in any case and with any extension, as "nul.txt", "Com1"
    // and "aux.tar.gz" show; a trailing dot is refused because Windows drops it and would open
    // another name.
    for (const char* name : {".", "..", ".hidden", "../x", "..\\x", "/abs", "C:\\x", "C:x",
                             "a/b", "NUL", "nul.txt", "Com1", "LPT9.dll", "aux.tar.gz", "name.",
                             "with space", "line\nfeed"})
        QTest::newRow(name) << QString::fromLatin1(name) << false;
    // Letters outside ASCII are refused, which also keeps the number of characters equal to the
    // number of bytes in the length limit below.
    QTest::newRow("letter outside ASCII") << QStringLiteral("r\u00e9sum\u00e9.txt") << false;
    // ".<name>.sig.part", the longest name the updater works under, must fit in 255 bytes.
    QTest::newRow("245 characters") << QString(245, u'a') << true;
    // The working name adds ten bytes: a dot, ".sig" and ".part" are 1 + 4 + 5. So 245 gives
    // exactly 255, while 246 would give 256 and is one too many.
    QTest::newRow("246 characters") << QString(246, u'a') << false;
    // A length of 255 fits a file system by itself but leaves no room for the ten added bytes, so
    // it is refused as well.
    QTest::newRow("255 characters") << QString(255, u'a') << false;
    QTest::newRow("256 characters") << QString(256, u'a') << false;
}

void tst_updater::plainFileNames()
{
    QFETCH(QString, name);
    QFETCH(bool, accepted);
    QCOMPARE(isPlainFileName(name), accepted);
}

// Plain http is accepted only where it stays on this machine; https may lead anywhere. The rows
// near the end look local at first glance but name another host.
void tst_updater::downloadAddresses_data()
{
    QTest::addColumn<QString>("address");
    QTest::addColumn<bool>("allowed");
    QTest::newRow("https") << "https://downloads.example.com/online/" << true;
    QTest::newRow("http to 127.0.0.1") << "http://127.0.0.1:8080/online/" << true;
    QTest::newRow("http to 127.9.8.7") << "http://127.9.8.7/online/" << true;
    // Scheme and host name are compared without regard to case.
    QTest::newRow("http to localhost") << "HTTP://LOCALHOST/online/" << true;
    QTest::newRow("http to [::1]") << "http://[::1]:8080/online/" << true;
    QTest::newRow("http elsewhere") << "http://downloads.example.com/online/" << false;
    QTest::newRow("http to a private address") << "http://192.168.1.1/online/" << false;
    // Begins like a loopback address but is a host name under example.com, so comparing only the
    // start of the host would let it through.
    QTest::newRow("loopback-looking host name") << "http://127.0.0.1.example.com/" << false;
    // What stands before the @ is a user name; the host that would be contacted is example.com.
    QTest::newRow("localhost as user name") << "http://localhost@example.com/" << false;
    QTest::newRow("ftp") << "ftp://127.0.0.1/online/" << false;
    QTest::newRow("file") << "file:///etc/passwd" << false;
    QTest::newRow("no scheme") << "downloads.example.com/online/" << false;
}

void tst_updater::downloadAddresses()
{
    QFETCH(QString, address);
    QFETCH(bool, allowed);
    QCOMPARE(download::isAllowedAddress(address), allowed);
    if (!allowed) {
        // Refused before any connection: no file is even created.
        const QTemporaryDir folder;
        const QString target = folder.filePath(QStringLiteral("x"));
        // The download function applies the rule itself, so a caller that did not ask
        // isAllowedAddress() first still gets a refusal.
        QVERIFY(!download::fetchToFile(address, target, {std::chrono::seconds(1),
                                                         std::chrono::seconds(1), 100})
                     .ok());
        QVERIFY(!QFile::exists(target));
    }
}

void tst_updater::signatureTextHasOneForm_data()
{
    // The sample is signed over a made-up digest of 64 letters "a"; no such file is needed,
    // because parsing and verifying look at the text alone.
    const QByteArray text = m_publisher->sign(QStringLiteral("Orvane"), 7, {3, QByteArray(64, 'a')})
                                .toText();
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<bool>("accepted");
    // The one accepted text; each row below changes it in one place. The edits rely on the text
    // holding "version 7" and ending in "==" and a line feed: a replacement that found nothing
    // would leave the text valid, and its row would fail.
    QTest::newRow("as written") << text << true;
    QTest::newRow("CR LF line ends") << QByteArray(text).replace("\n", "\r\n") << false;
    QTest::newRow("no final line feed") << text.chopped(1) << false;
    QTest::newRow("extra line") << text + "comment\n" << false;
    QTest::newRow("leading zero in version") << QByteArray(text).replace("version 7", "version 07") << false;
    QTest::newRow("upper-case digest") << QByteArray(text).replace(QByteArray(64, 'a'), QByteArray(64, 'A')) << false;
    // Takes away the padding at the end of the signature. A lenient decoder might still read it,
    // but then one signature would have two spellings.
    QTest::newRow("signature cut short") << QByteArray(text).replace("==\n", "\n") << false;
}

void tst_updater::signatureTextHasOneForm()
{
    QFETCH(QByteArray, text);
    QFETCH(bool, accepted);
    const auto parsed = SignedFile::parse(text);
    // Parsing judges the form and not the signer: the same parsed text verifies under the
    // publisher's key and fails under the stranger's.
    QCOMPARE(parsed.has_value(), accepted);
    if (parsed) {
        QCOMPARE(parsed->fileName, QStringLiteral("Orvane"));
        QCOMPARE(parsed->version, qint64(7));
        QVERIFY(m_publisher->publicKey().verifies(*parsed));
        QVERIFY(!m_stranger->publicKey().verifies(*parsed));
    }
}

// Follows a complete update over two starts. The first fetches three files and still starts the
// old program; the second puts them in place and starts the new one, so the log reads "1" and then
// "2".
void tst_updater::firstRunFetchesNextRunPutsInPlace()
{
    Installation& site = install();
    const QByteArray newOrvane = site.standIn("2");
    site.publish(QStringLiteral("Help.txt"), "help 1", 1);
    site.publish(QStringLiteral("Report.xlsx"), "report 1", 1);
    site.publish(QStringLiteral("Orvane"), newOrvane, 2);
    site.addRemote(QStringLiteral("Help.txt"), 1);
    site.addRemote(QStringLiteral("Report.xlsx"), 1);
    site.addRemote(QStringLiteral("Orvane"), 2);
    // Taken after publishing and before the first run, to show that fetching changes nothing in
    // the program folder apart from the updater's own entries.
    const auto before = site.programFiles();

    site.run();
    COMPARE_STARTS(site, QStringList{"1"});
    QCOMPARE(site.messages, QStringList());
    // The rows follow the order of the remote list, while the waiting files below are sorted by
    // name; hence the two different orders.
    QCOMPARE(site.localRows(), (QStringList{"Help.txt=1", "Report.xlsx=1", "Orvane=2"}));
    QCOMPARE(site.waitingFiles(), (QStringList{"Help.txt", "Orvane", "Report.xlsx"}));
    QCOMPARE(site.programFiles(), before);

    // Different bytes under the same versions: the next start must not fetch them.
    site.publish(QStringLiteral("Help.txt"), "help 1, published again", 1);
    // Tag "3" must never appear in the log. Had the second start fetched this Orvane, it would be
    // found among the waiting files, which are expected to be empty.
    site.publish(QStringLiteral("Orvane"), site.standIn("3"), 2);

    site.run();
    // The new Orvane is the one that started: it was in place before the start.
    COMPARE_STARTS(site, (QStringList{"1", "2"}));
    QCOMPARE(site.programFile(QStringLiteral("Help.txt")), QByteArray("help 1"));
    QCOMPARE(site.programFile(QStringLiteral("Report.xlsx")), QByteArray("report 1"));
    QCOMPARE(site.programFile(QStringLiteral("Orvane")), newOrvane);
    QCOMPARE(site.waitingFiles(), QStringList());
    QCOMPARE(site.localRows(), (QStringList{"Help.txt=1", "Report.xlsx=1", "Orvane=2"}));
    // The marker file stays behind after a run. Its presence does not mean that an updater is
    // running; its lock does, as secondUpdaterOnlyStartsOrvane shows.
    QVERIFY(QFileInfo(site.program() + QStringLiteral("ApplicationRunningFile.txt")).isFile());
}

void tst_updater::onlyNewerVersionsAreFetched_data()
{
    // The remote version at each successive start, and whether that start fetches the file.
    QTest::addColumn<QList<int>>("versions");
    // Has one entry for each entry of "versions", since the test reads both lists with the same
    // index.
    QTest::addColumn<QList<bool>>("fetched");
    QTest::addColumn<QString>("localRow");
    // A file the local list does not know starts there at version 0, and 0 is not newer than 0:
    // the row is made, but nothing is fetched.
    QTest::newRow("version 0 for a new file") << QList<int>{0} << QList<bool>{false} << "Notes.txt=0";
    QTest::newRow("same version") << QList<int>{2, 2} << QList<bool>{true, false} << "Notes.txt=2";
    // The lower remote version neither triggers a fetch nor lowers the local row, which stays at
    // 2.
    QTest::newRow("lower version") << QList<int>{2, 1} << QList<bool>{true, false} << "Notes.txt=2";
    QTest::newRow("higher version") << QList<int>{1, 2} << QList<bool>{true, true} << "Notes.txt=2";
}

void tst_updater::onlyNewerVersionsAreFetched()
{
    QFETCH(QList<int>, versions);
    QFETCH(QList<bool>, fetched);
    QFETCH(QString, localRow);
    Installation& site = install();
    // The row is inserted once and then given the version of each round, so the loop plays one
    // remote list changing over time.
    site.addRemote(QStringLiteral("Notes.txt"), versions[0]);
    QStringList starts;
    for (int i = 0; i < versions.size(); ++i) {
        // The content names the round, so the check on the waiting file tells a new download from
        // one left by an earlier start. For versions 1 and 2, the second start puts "notes, start
        // 0" in place and then fetches "notes, start 1".
        const QByteArray content = "notes, start " + QByteArray::number(i);
        site.publish(QStringLiteral("Notes.txt"), content, versions[i]);
        site.setRemoteVersions(versions[i]);
        site.run();
        starts << QStringLiteral("1");
        COMPARE_STARTS(site, starts);
        // Nothing waits after a round without a fetch, because that start has already put the
        // earlier download in place.
        QCOMPARE(site.waitingFiles(), fetched[i] ? QStringList{"Notes.txt"} : QStringList());
        if (fetched[i])
            QCOMPARE(readFile(site.downloadFolder() + QStringLiteral("/Notes.txt")), content);
    }
    QCOMPARE(site.localRows(), QStringList{localRow});
}

// If the local list were searched without regard to case, the second name would be found at
// version 1 already and never be fetched. Needs a file system that tells the two names apart.
void tst_updater::namesDifferingInCaseAreDifferentFiles()
{
    Installation& site = install();
    site.publish(QStringLiteral("readme.txt"), "lower", 1);
    site.publish(QStringLiteral("README.txt"), "upper", 1);
    site.addRemote(QStringLiteral("readme.txt"), 1);
    site.addRemote(QStringLiteral("README.txt"), 1);

    site.run();
    COMPARE_STARTS(site, QStringList{"1"});
    QCOMPARE(site.localRows(), (QStringList{"readme.txt=1", "README.txt=1"}));
    QCOMPARE(readFile(site.downloadFolder() + QStringLiteral("/readme.txt")), QByteArray("lower"));
    QCOMPARE(readFile(site.downloadFolder() + QStringLiteral("/README.txt")), QByteArray("upper"));
}

void tst_updater::emptyRemoteListChangesNothing()
{
    Installation& site = install();
    site.publish(QStringLiteral("Help.txt"), "help 1", 1);
    site.addRemote(QStringLiteral("Help.txt"), 1);
    site.run();
    COMPARE_STARTS(site, QStringList{"1"});

    // The file fetched by the first start still waits here. The next start puts it in place
    // without any remote row for it, and the local row stays; an empty list is not taken as an
    // order to remove files.
    site.clearRemote();
    site.publish(QStringLiteral("Help.txt"), "help 2", 2);
    site.run();
    COMPARE_STARTS(site, (QStringList{"1", "1"}));
    QCOMPARE(site.localRows(), QStringList{"Help.txt=1"});
    QCOMPARE(site.waitingFiles(), QStringList());
    QCOMPARE(site.programFile(QStringLiteral("Help.txt")), QByteArray("help 1"));
}

// The tampered rows use a harmless name, so only the publication can be the reason to refuse. The
// rows at the end do the opposite, with a name that must not be used.
void tst_updater::refusals_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<Tamper>("tamper");
    const QString tool = QStringLiteral("Tool.bin");
    QTest::newRow("a flipped byte") << tool << Tamper::FlipByte;
    QTest::newRow("a truncated file") << tool << Tamper::Truncate;
    QTest::newRow("a longer file") << tool << Tamper::Lengthen;
    QTest::newRow("signed by another key") << tool << Tamper::StrangerKey;
    QTest::newRow("another file's signature") << tool << Tamper::OtherFilesSignature;
    QTest::newRow("signed for an older version") << tool << Tamper::OlderVersion;
    QTest::newRow("no signature") << tool << Tamper::NoSignature;
    for (const char* name : {"../x", "..\\x", "/abs", "C:\\x", "NUL", ".hidden"})
        QTest::newRow(name) << QString::fromLatin1(name) << Tamper::None;
}

void tst_updater::refusals()
{
    QFETCH(QString, name);
    QFETCH(Tamper, tamper);
    Installation& site = install();
    const QByteArray content = "the tool, version 2";
    // For "../x" this leads one level above the online folder, so an updater that followed the
    // name would find a proper file and signature there.
    const QString served = site.online() + name;
    site.addRemote(name, 2);
    // Published properly wherever the name can be served, so only the check stands in the way.
    if (!QDir::isAbsolutePath(name))
        site.publish(name, content, 2);
    switch (tamper) {
    case Tamper::None:
        break;
    case Tamper::FlipByte: {
        QByteArray flipped = content;
        // Turns the "t" at index 4 into a "u", giving "the uool, version 2". The length stays at
        // 19 bytes, so comparing sizes would not notice it.
        flipped[4] = char(flipped[4] ^ 0x01);
        writeFile(served, flipped);
        break;
    }
    case Tamper::Truncate:
        // Serves 18 of the 19 signed bytes; the signature still speaks of the whole file.
        writeFile(served, content.chopped(1));
        break;
    case Tamper::Lengthen:
        writeFile(served, content + '!');
        break;
    case Tamper::StrangerKey:
        // The signature is valid in itself and fits name, version and content; only the key
        // differs from the one in the settings.
        site.publishSigned(*m_stranger, name, content, 2);
        break;
    case Tamper::OtherFilesSignature:
        // Both files have the same bytes and the same version, so the name inside the signature is
        // the only thing that does not fit.
        site.publish(QStringLiteral("Other.bin"), content, 2);
        writeFile(served + QStringLiteral(".sig"), readFile(site.online() + QStringLiteral("Other.bin.sig")));
        break;
    case Tamper::OlderVersion:
        // Content and signature belong together, but they are signed as version 1 while the remote
        // row announces 2. Taking them would record an old file under the new version.
        site.publish(name, content, 1);
        break;
    case Tamper::NoSignature:
        QVERIFY(QFile::remove(served + QStringLiteral(".sig")));
        break;
    }
    const auto before = site.programFiles();

    site.run();
    COMPARE_STARTS(site, QStringList{"1"});
    QCOMPARE(site.programFiles(), before);
    // Also covers working files and kept signatures: a refused download leaves nothing behind.
    QCOMPARE(site.everythingDownloaded(), QStringList());
    // A name that may not be used gets no local row at all, while a refused file gets one at
    // version 0. The second half of the case, a proper publication later, applies to the files
    // only.
    if (tamper == Tamper::None) {
        QCOMPARE(site.localRows(), QStringList());
        return;
    }
    QCOMPARE(site.localRows(), QStringList{name + QStringLiteral("=0")});

    // The version was not advanced, so a proper publication is fetched at the next start.
    site.publish(name, content, 2);
    site.run();
    COMPARE_STARTS(site, (QStringList{"1", "1"}));
    QCOMPARE(site.waitingFiles(), QStringList{name});
    QCOMPARE(site.localRows(), QStringList{name + QStringLiteral("=2")});
}

void tst_updater::fileThatCannotBeReplacedWaits()
{
    Installation& site = install();
    site.publish(QStringLiteral("Busy.dll"), "busy 1", 1);
    site.addRemote(QStringLiteral("Busy.dll"), 1);
    // Fetches the file, so that it waits when the obstacle is put at its target.
    site.run();
    COMPARE_STARTS(site, QStringList{"1"});

    // A folder with something in it stands where the file must go: not even root replaces it.
    writeFile(site.program() + QStringLiteral("Busy.dll/inside"), "in the way");
    site.run();
    COMPARE_STARTS(site, (QStringList{"1", "1"}));
    QCOMPARE(site.waitingFiles(), QStringList{"Busy.dll"});
    QVERIFY(QFileInfo(site.program() + QStringLiteral("Busy.dll")).isDir());

    // With the obstacle gone, the file that could not be placed goes in at the next start, without
    // being published again.
    QVERIFY(QDir(site.program() + QStringLiteral("Busy.dll")).removeRecursively());
    site.run();
    COMPARE_STARTS(site, (QStringList{"1", "1", "1"}));
    QCOMPARE(site.waitingFiles(), QStringList());
    QCOMPARE(site.programFile(QStringLiteral("Busy.dll")), QByteArray("busy 1"));
}

void tst_updater::alteredWaitingFileIsNotPutInPlace()
{
    Installation& site = install();
    site.publish(QStringLiteral("Help.txt"), "help 1", 1);
    site.addRemote(QStringLiteral("Help.txt"), 1);
    site.run();
    COMPARE_STARTS(site, QStringList{"1"});
    const auto before = site.programFiles();

    // Changes the waiting file but not its kept signature, so the check at the next start finds
    // bytes that were never signed. The version published on the server is still proper.
    writeFile(site.downloadFolder() + QStringLiteral("/Help.txt"), "help 1, altered");
    site.run();
    COMPARE_STARTS(site, (QStringList{"1", "1"}));
    QCOMPARE(site.programFiles(), before);
    // Thrown away and fetched again from the publisher in the same run.
    QCOMPARE(site.waitingFiles(), QStringList{"Help.txt"});
    // The row is back at 1 because the file was fetched anew. olderVersionsNeverComeBack shows the
    // same discard with no acceptable replacement, where the row stays at 0.
    QCOMPARE(site.localRows(), QStringList{"Help.txt=1"});
    site.run();
    COMPARE_STARTS(site, (QStringList{"1", "1", "1"}));
    QCOMPARE(site.programFile(QStringLiteral("Help.txt")), QByteArray("help 1"));
}

// Uses the running marker to stand for a folder that cannot be written to. With it out of reach,
// the updater starts the program and does nothing else, without a message.
void tst_updater::programFolderNotWritable()
{
    Installation& site = install();
    site.publish(QStringLiteral("Help.txt"), "help 1", 1);
    site.addRemote(QStringLiteral("Help.txt"), 1);
    site.run();
    COMPARE_STARTS(site, QStringList{"1"});
    const QByteArray localStore = readFile(site.program() + QStringLiteral("Local.db"));
    const auto before = site.programFiles();

    // A folder where the running marker must be created: it cannot be, not even by root.
    const QString marker = site.program() + QStringLiteral("ApplicationRunningFile.txt");
    // The first run left a file of this name, which has to go before a folder can take its place.
    // programFiles() skips the name, so the swap does not disturb the comparison.
    QVERIFY(QFile::remove(marker));
    QVERIFY(QDir().mkpath(marker + QStringLiteral("/inside")));
    // With version 1 waiting and version 2 on offer, both possible steps, placing and fetching,
    // would show if they were taken.
    site.publish(QStringLiteral("Help.txt"), "help 2", 2);
    site.setRemoteVersions(2);
    site.run();
    COMPARE_STARTS(site, (QStringList{"1", "1"}));
    QCOMPARE(site.messages, QStringList());
    QCOMPARE(site.waitingFiles(), QStringList{"Help.txt"});
    // Still the first version: it was neither put in place nor overwritten by the newer one.
    QCOMPARE(readFile(site.downloadFolder() + QStringLiteral("/Help.txt")), QByteArray("help 1"));
    QCOMPARE(site.programFiles(), before);
    QCOMPARE(readFile(site.program() + QStringLiteral("Local.db")), localStore);
}

void tst_updater::failuresAreReported_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("value");   // null: the key is removed
    QTest::addColumn<QString>("reported");
    // In these rows the last column is text the message must contain, so that whoever reads it
    // learns which socket or setting to look at.
    QTest::newRow("database unreachable") << "Database/Server" << "/nonexistent/mariadb.sock"
                                          << "/nonexistent/mariadb.sock";
    QTest::newRow("no public key") << "Updater/PublisherPublicKey" << QString()
                                   << "[Updater] PublisherPublicKey";
    QTest::newRow("public key not a key") << "Updater/PublisherPublicKey" << "c2hvcnQ="
                                          << "[Updater] PublisherPublicKey";
    QTest::newRow("no download address") << "Updater/DownloadBaseAddress" << QString()
                                         << "[Updater] DownloadBaseAddress";
    QTest::newRow("plain http elsewhere") << "Updater/DownloadBaseAddress"
                                          << "http://downloads.example.com/online/"
                                          << "[Updater] DownloadBaseAddress";
}

void tst_updater::failuresAreReported()
{
    QFETCH(QString, key);
    QFETCH(QString, value);
    QFETCH(QString, reported);
    Installation& site = install();
    site.publish(QStringLiteral("Help.txt"), "help 1", 1);
    site.addRemote(QStringLiteral("Help.txt"), 1);
    if (value.isNull())
        site.removeSetting(key);
    else
        site.setSetting(key, value);

    site.run();
    COMPARE_STARTS(site, QStringList{"1"});
    QCOMPARE(site.messages.size(), 1);
    QVERIFY2(site.messages[0].contains(reported), qPrintable(site.messages[0]));
    // The program had been started once when the message came, so a user who leaves the message
    // open is not kept from working.
    QCOMPARE(site.startsAtMessage, 1);
    QCOMPARE(site.everythingDownloaded(), QStringList());
}

void tst_updater::publisherTool()
{
    const QTemporaryDir folder;
    const QString privateKey = folder.filePath(QStringLiteral("publisher.pem"));
    const QString publicKey = folder.filePath(QStringLiteral("publisher.pub"));
    // Counts a run as successful only if the tool ended by itself with exit code 0; a crash or a
    // tool that cannot be started gives false.
    const auto publish = [](const QStringList& arguments) {
        QProcess tool;
        tool.start(QStringLiteral(ORVANE_PUBLISH), arguments);
        return tool.waitForFinished() && tool.exitStatus() == QProcess::NormalExit
            && tool.exitCode() == 0;
    };

    QVERIFY(publish({QStringLiteral("keygen"), privateKey, publicKey}));
    struct stat status {};
    QCOMPARE(::stat(QFile::encodeName(privateKey).constData(), &status), 0);
    // The mask covers all permission bits, including set-user-ID, set-group-ID and sticky, so the
    // private key must be readable and writable by its owner and carry nothing else.
    QCOMPARE(status.st_mode & 07777, mode_t(0600));
    const QByteArray privatePem = readFile(privateKey);
    // One line with its final line feed splits into two parts, the second of them empty. That
    // proves there is exactly one line, whose text can go into the settings as it is.
    const QList<QByteArray> publicLines = readFile(publicKey).split('\n');
    QCOMPARE(publicLines.size(), 2);
    QCOMPARE(publicLines[1], QByteArray());
    // A second keygen at the same paths must fail and leave the private key as it was; overwriting
    // it would lose the key whose public half programs already hold.
    QVERIFY(!publish({QStringLiteral("keygen"), privateKey, publicKey}));
    QCOMPARE(readFile(privateKey), privatePem);

    // What the tool signs, the updater takes.
    Installation& site = install();
    // Replaces the suite's own public key, so the update below succeeds only with signatures made
    // by the tool.
    site.setSetting(QStringLiteral("Updater/PublisherPublicKey"), QString::fromLatin1(publicLines[0]));
    writeFile(site.online() + QStringLiteral("Help.txt"), "help from the tool");
    QVERIFY(publish({QStringLiteral("sign"), privateKey, site.online() + QStringLiteral("Help.txt"),
                     QStringLiteral("3")}));
    writeFile(site.online() + QStringLiteral(".hidden"), "not for the updater");
    QVERIFY(!publish({QStringLiteral("sign"), privateKey, site.online() + QStringLiteral(".hidden"),
                      QStringLiteral("1")}));
    QVERIFY(!QFile::exists(site.online() + QStringLiteral(".hidden.sig")));
    // 250 characters, or 254 with ".sig", still fit a file system, but the updater takes at most
    // 245. The tool refuses to sign what the updater would never accept.
    const QString longName = site.online() + QString(250, u'x');
    writeFile(longName, "a name too long for the updater");
    QVERIFY(!publish({QStringLiteral("sign"), privateKey, longName, QStringLiteral("1")}));
    QVERIFY(!QFile::exists(longName + QStringLiteral(".sig")));
    site.addRemote(QStringLiteral("Help.txt"), 3);

    site.run();
    COMPARE_STARTS(site, QStringList{"1"});
    QCOMPARE(site.localRows(), QStringList{"Help.txt=3"});
    QCOMPARE(readFile(site.downloadFolder() + QStringLiteral("/Help.txt")),
             QByteArray("help from the tool"));
}

void tst_updater::longNames_data()
{
    QTest::addColumn<int>("length");
    QTest::addColumn<bool>("accepted");
    QTest::newRow("245 characters") << 245 << true;
    // Chosen so that the server can hold both files, as 250 + 4 for ".sig" is 254 bytes, while the
    // longest working name would need 260.
    QTest::newRow("250 characters") << 250 << false;
}

// The longest name accepted goes all the way; a longer one is never used, rather than failing
// at every start.
void tst_updater::longNames()
{
    QFETCH(int, length);
    QFETCH(bool, accepted);
    Installation& site = install();
    // The extension counts towards the length: 245 is made of 241 letters "n" and the four
    // characters of ".txt".
    const QString name = QString(length - 4, u'n') + QStringLiteral(".txt");
    site.publish(name, "long name", 1);
    site.addRemote(name, 1);
    const auto before = site.programFiles();

    site.run();
    COMPARE_STARTS(site, QStringList{"1"});
    QCOMPARE(site.messages, QStringList());
    QCOMPARE(site.localRows(), accepted ? QStringList{name + QStringLiteral("=1")} : QStringList());
    QCOMPARE(site.waitingFiles(), accepted ? QStringList{name} : QStringList());
    // Two files when accepted, the download and its kept signature; none when the name is refused.
    QCOMPARE(site.everythingDownloaded().size(), accepted ? 2 : 0);

    // The second start puts the accepted file in place and clears both of its files from the
    // download folder.
    site.run();
    COMPARE_STARTS(site, (QStringList{"1", "1"}));
    auto expected = before;
    if (accepted)
        expected[name] = "long name";
    QCOMPARE(site.programFiles(), expected);
    QCOMPARE(site.everythingDownloaded(), QStringList());
}

void tst_updater::plantedEntries_data()
{
    QTest::addColumn<QString>("entry");   // under the download folder; empty: the folder itself
    QTest::addColumn<Plant>("plant");
    QTest::addColumn<bool>("afterFetch");   // planted in place of what the first run fetched
    // A fetch writes under a dot name ending in ".part" before the file gets its own name. An
    // updater that opened that name through the planted link would write into the file outside.
    QTest::newRow("link at the file's working name")
        << ".Help.txt.part" << Plant::LinkToFile << false;
    QTest::newRow("link at the signature's working name")
        << ".Help.txt.sig.part" << Plant::LinkToFile << false;
    QTest::newRow("signature folder a link") << ".signatures" << Plant::LinkToFolder << false;
    QTest::newRow("signature folder a link to the kept signatures")
        << ".signatures" << Plant::LinkToFolder << true;
    QTest::newRow("download folder a link") << "" << Plant::LinkToFolder << false;
    QTest::newRow("download folder a link to the waiting files")
        << "" << Plant::LinkToFolder << true;
    QTest::newRow("waiting file a link") << "Help.txt" << Plant::LinkToFile << true;
    QTest::newRow("kept signature a link")
        << ".signatures/Help.txt.sig" << Plant::LinkToFile << true;
    QTest::newRow("waiting file a hard link") << "Help.txt" << Plant::HardLink << true;
}

// Whoever can write into the download folder plants links there. The updater neither writes,
// deletes nor takes in anything outside the program folder, and the update still arrives.
void tst_updater::plantedEntries()
{
    // Works in three steps: prepare the outside target, plant the entry, then run twice. The first
    // run has to cope with the entry and fetch, the second puts the file in place.
    QFETCH(QString, entry);
    QFETCH(Plant, plant);
    QFETCH(bool, afterFetch);
    Installation& site = install();
    site.publish(QStringLiteral("Help.txt"), "help 1", 1);
    site.addRemote(QStringLiteral("Help.txt"), 1);
    const QString planted =
        entry.isEmpty() ? site.downloadFolder() : site.downloadFolder() + u'/' + entry;
    QStringList starts;
    if (afterFetch) {
        site.run();
        starts << QStringLiteral("1");
        COMPARE_STARTS(site, starts);
        QCOMPARE(site.waitingFiles(), QStringList{"Help.txt"});
    }

    // Outside the program folder: where the planted entry leads. After a fetch it holds a copy
    // of what the entry replaces, so that following the entry would pass every check.
    const QTemporaryDir outside;
    const QString target = outside.filePath(QStringLiteral("target"));
    if (plant == Plant::LinkToFolder) {
        // The copy includes the dot names, so the link leads to the waiting file together with its
        // valid signature. Only the fact that it is a link speaks against it.
        if (afterFetch) {
            copyFolder(planted, target);
        } else {
            // Both names an updater might touch are present, the file for a linked download folder
            // and the signature for a linked signature folder, so writing or deleting through
            // either link changes the snapshot.
            writeFile(target + QStringLiteral("/Help.txt"), "outside file");
            writeFile(target + QStringLiteral("/Help.txt.sig"), "outside signature");
        }
    } else {
        writeFile(target, afterFetch ? readFile(planted) : QByteArray("outside file"));
    }
    if (afterFetch) {
        // Neither a symbolic nor a hard link can be made where an entry already stands, so the
        // fetched one has to go first.
        QVERIFY(QFileInfo(planted).isDir() ? QDir(planted).removeRecursively()
                                           : QFile::remove(planted));
    } else {
        // No run has made the download folder yet, so the parent of the entry is created here.
        QVERIFY(QDir().mkpath(QFileInfo(planted).absolutePath()));
    }
    // Taken before planting: a hard link counts on the outside file while it stands.
    const auto outsideBefore = snapshot(outside.path());
    // Raises the target's link count to 2, while the snapshot holds 1, so the comparison after the
    // run passes only once the updater has removed the planted name. Both temporary folders must
    // lie on one file system, or the link cannot be made.
    if (plant == Plant::HardLink)
        QCOMPARE(::link(QFile::encodeName(target).constData(), QFile::encodeName(planted).constData()), 0);
    else
        QVERIFY(QFile::link(target, planted));
    const auto programBefore = site.programFiles();

    site.run();
    starts << QStringLiteral("1");
    COMPARE_STARTS(site, starts);
    QCOMPARE(site.messages, QStringList());
    QCOMPARE(snapshot(outside.path()), outsideBefore);
    // Nothing is put in place in this run, not even where the link leads to the exact signed
    // bytes.
    QCOMPARE(site.programFiles(), programBefore);
    QCOMPARE(linksUnder(site.downloadFolder()), QStringList());
    QCOMPARE(site.localRows(), QStringList{"Help.txt=1"});
    if (entry.isEmpty() && afterFetch) {
        // The files that waited in the linked folder are not taken in; they come again with
        // the next version.
        QCOMPARE(site.waitingFiles(), QStringList());
        return;
    }
    // The planted entry did not stall the update: the file was fetched (again) in this run.
    QCOMPARE(site.waitingFiles(), QStringList{"Help.txt"});
    // A hard link to the outside file would hold the same "help 1" and pass the content check; a
    // count of 1 shows that the waiting file is separate.
    QCOMPARE(linkCount(site.downloadFolder() + QStringLiteral("/Help.txt")), 1);

    // The file fetched in place of the planted entry is put in place as usual, and its link count
    // shows that it shares nothing with the outside file.
    site.run();
    starts << QStringLiteral("1");
    COMPARE_STARTS(site, starts);
    QCOMPARE(site.programFile(QStringLiteral("Help.txt")), QByteArray("help 1"));
    QCOMPARE(linkCount(site.program() + QStringLiteral("Help.txt")), 1);
    QCOMPARE(snapshot(outside.path()), outsideBefore);
    QCOMPARE(site.everythingDownloaded(), QStringList());
}

void tst_updater::foldersOfAnotherUserAreRefused_data()
{
    QTest::addColumn<QString>("folder");
    QTest::newRow("download folder") << "";
    QTest::newRow("signature folder") << ".signatures";
}

// A folder of another user in the download folder's place is not used: nothing from it is put
// in place and nothing is fetched into it; the program still starts.
void tst_updater::foldersOfAnotherUserAreRefused()
{
    QFETCH(QString, folder);
    if (::geteuid() != 0)
        QSKIP("only root can give a folder to another user");
    Installation& site = install();
    site.publish(QStringLiteral("Help.txt"), "help 1", 1);
    site.addRemote(QStringLiteral("Help.txt"), 1);
    site.run();
    COMPARE_STARTS(site, QStringList{"1"});

    const QString path = folder.isEmpty() ? site.downloadFolder()
                                          : site.downloadFolder() + u'/' + folder;
    // Any user other than the one running the test would do. The number need not belong to an
    // account, since root may give a folder to any ID.
    const uid_t nobody = 65534;
    // Done after a fetch, so the folder holds a properly signed waiting file and its owner is the
    // only reason not to use it.
    QCOMPARE(::chown(QFile::encodeName(path).constData(), nobody, nobody), 0);
    site.publish(QStringLiteral("Help.txt"), "help 2", 2);
    site.setRemoteVersions(2);
    const auto programBefore = site.programFiles();
    // Includes the kept signature and the link counts, so the comparison would notice a changed,
    // added or removed entry anywhere in the folder.
    const auto downloadedBefore = snapshot(site.downloadFolder());

    site.run();
    COMPARE_STARTS(site, (QStringList{"1", "1"}));
    QCOMPARE(site.messages, QStringList());
    QCOMPARE(site.programFiles(), programBefore);
    QCOMPARE(snapshot(site.downloadFolder()), downloadedBefore);
    QCOMPARE(site.localRows(), QStringList{"Help.txt=1"});
    // The updater does not take the folder over either; it is still the other user's after the
    // run.
    QCOMPARE(QFileInfo(path).ownerId(), nobody);
}

void tst_updater::waitingFileChangedAfterItsCheck_data()
{
    QTest::addColumn<Swap>("swap");
    QTest::newRow("replaced by another file") << Swap::OtherFile;
    QTest::newRow("rewritten in place") << Swap::RewrittenInPlace;
    QTest::newRow("replaced by a link to an outside file") << Swap::LinkOutside;
}

// What is put in place is what was checked, whatever happens to the waiting file meanwhile.
void tst_updater::waitingFileChangedAfterItsCheck()
{
    // Works on DownloadFolder directly, because the moment between check and placing cannot be
    // reached through a whole run of the updater.
    QFETCH(Swap, swap);
    const QTemporaryDir program;
    const QTemporaryDir outside;
    const QString downloaded = program.filePath(QStringLiteral("Downloaded"));
    const QString waiting = downloaded + QStringLiteral("/Help.txt");
    const QByteArray content = "help 1";
    writeFile(waiting, content);
    const auto digest = digestOfFile(waiting);
    QVERIFY(digest);
    // The download folder is laid out by hand as a fetch would leave it: the file under its own
    // name and the signature under ".signatures".
    writeFile(downloaded + QStringLiteral("/.signatures/Help.txt.sig"),
              m_publisher->sign(QStringLiteral("Help.txt"), 1, *digest).toText());
    const QString outsideFile = outside.filePath(QStringLiteral("outside"));
    writeFile(outsideFile, "outside file");

    DownloadFolder downloads(program.path());
    // Must succeed before putInPlace() is called. The folder already exists here, and the waiting
    // file in it is kept.
    QVERIFY(downloads.create());
    QStringList checked;
    downloads.setBeforePlacing([&](const QString& fileName) {
        // Recorded to prove that the hook ran, and ran for this file. If it were never called,
        // nothing would be swapped and the case would pass without testing anything.
        checked << fileName;
        const QString other = downloaded + QStringLiteral("/.other");
        switch (swap) {
        case Swap::OtherFile:
            writeFile(other, "not signed");
            // The rename replaces the name in one step. A handle the updater opened earlier still
            // refers to the checked file, while opening the name again would give the other one.
            QCOMPARE(::rename(QFile::encodeName(other).constData(),
                              QFile::encodeName(waiting).constData()), 0);
            break;
        case Swap::RewrittenInPlace: {
            QFile file(waiting);
            // Truncates the file that was checked, so even an open handle no longer leads to the
            // signed bytes. The expected result can come only from content secured before this
            // point.
            QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
            QCOMPARE(file.write("not signed"), qint64(10));
            break;
        }
        case Swap::LinkOutside:
            // The link is made beside the file and then renamed over it, since a link cannot be
            // created where an entry stands. The rename moves the link itself and leaves its
            // target alone.
            QVERIFY(QFile::link(outsideFile, other));
            QCOMPARE(::rename(QFile::encodeName(other).constData(),
                              QFile::encodeName(waiting).constData()), 0);
            break;
        }
    });

    const auto local = db::Connection::openSqlite(program.filePath(QStringLiteral("Local.db")));
    // Built on the local store's connection, which is declared first and so outlives it.
    VersionFloor floor(*local);
    QCOMPARE(downloads.putInPlace(m_publisher->publicKey(), floor), QStringList());
    QCOMPARE(checked, QStringList{"Help.txt"});
    const QString placed = program.filePath(QStringLiteral("Help.txt"));
    QVERIFY(!QFileInfo(placed).isSymLink());
    QCOMPARE(readFile(placed), content);
    // The placed file has a single name, so it is not a second link to something that could still
    // be changed elsewhere.
    QCOMPARE(linkCount(placed), 1);
    QCOMPARE(readFile(outsideFile), QByteArray("outside file"));
}

// An updater that finds the running marker held by another one starts the program and leaves
// everything else to that other one.
void tst_updater::secondUpdaterOnlyStartsOrvane()
{
    Installation& site = install();
    site.publish(QStringLiteral("Help.txt"), "help 1", 1);
    site.addRemote(QStringLiteral("Help.txt"), 1);
    site.run();
    COMPARE_STARTS(site, QStringList{"1"});
    // Leaves version 1 waiting and version 2 on offer, so an updater that went beyond starting the
    // program would change the folder or the local store.
    site.publish(QStringLiteral("Help.txt"), "help 2", 2);
    site.setRemoteVersions(2);
    const QByteArray localStore = readFile(site.program() + QStringLiteral("Local.db"));
    const auto programBefore = site.programFiles();
    const auto downloadedBefore = snapshot(site.downloadFolder());

    // Another process holds the marker's lock until its input closes.
    QProcess holder;
    // Runs on every way out, including a failed check that returns early, so the process does not
    // stay behind holding the lock. It is declared after the holder and is therefore destroyed
    // before it.
    const auto release = qScopeGuard([&] {
        holder.closeWriteChannel();
        if (!holder.waitForFinished(10000))
            holder.kill();
    });
    // "flock" takes the lock and then runs the command: "echo" reports it, and "cat" keeps the
    // process alive until its input closes. With "--nonblock" it ends at once if the lock is
    // taken, instead of waiting.
    holder.start(QStringLiteral("flock"),
                 {QStringLiteral("--exclusive"), QStringLiteral("--nonblock"),
                  site.program() + QStringLiteral("ApplicationRunningFile.txt"), QStringLiteral("-c"),
                  QStringLiteral("echo locked; cat")});
    // "locked" is printed only once the lock is held, so waiting for it makes sure that the
    // updater below really meets a held marker.
    QVERIFY(holder.waitForReadyRead(15000));
    QCOMPARE(holder.readAllStandardOutput(), QByteArray("locked\n"));

    site.run();
    COMPARE_STARTS(site, (QStringList{"1", "1"}));
    QCOMPARE(site.messages, QStringList());
    QCOMPARE(site.programFiles(), programBefore);
    QCOMPARE(snapshot(site.downloadFolder()), downloadedBefore);
    QCOMPARE(readFile(site.program() + QStringLiteral("Local.db")), localStore);

    // Closing the input ends "cat" and frees the lock. The next start then does both steps that
    // were left out, placing version 1 and fetching version 2.
    holder.closeWriteChannel();
    QVERIFY(holder.waitForFinished(10000));
    site.run();
    COMPARE_STARTS(site, (QStringList{"1", "1", "1"}));
    QCOMPARE(site.programFile(QStringLiteral("Help.txt")), QByteArray("help 1"));
    QCOMPARE(site.localRows(), QStringList{"Help.txt=2"});
    QCOMPARE(readFile(site.downloadFolder() + QStringLiteral("/Help.txt")), QByteArray("help 2"));
}

void tst_updater::installedVersions_data()
{
    using Versions = QList<std::pair<QString, qint64>>;
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<Versions>("versions");
    // A line is a name, one space and a version. The order of the lines is kept, as the comparison
    // of the two lists shows.
    QTest::newRow("lines") << QByteArray("Orvane.exe 8\nlibcrypto-3-x64.dll 12\n")
                           << Versions{{"Orvane.exe", 8}, {"libcrypto-3-x64.dll", 12}};
    // Windows line ends and a last line without an end are accepted here, unlike in a signature
    // text, which has one form only.
    QTest::newRow("CR LF, no final line feed") << QByteArray("Updater.exe 3\r\nHelp.txt 1")
                                               << Versions{{"Updater.exe", 3}, {"Help.txt", 1}};
    // Only "Help.txt 4" survives, and the bad lines before it do not stop the reading. Refused are
    // a path, versions 0, -1 and 07, a third field, a leading space, a name with a space, a line
    // without a version, and a number of 19 digits although it would still fit into 64 bits.
    QTest::newRow("lines that are not versions")
        << QByteArray("..\\x.dll 5\nOrvane.exe 0\nOrvane.exe -1\nOrvane.exe 07\n"
                      "Orvane.exe 8 9\n Orvane.exe 8\nTrial Balance.xlsx 2\nHelp.txt\n"
                      "Help.txt 1234567890123456789\nHelp.txt 4\n")
        << Versions{{"Help.txt", 4}};
}

void tst_updater::installedVersions()
{
    using Versions = QList<std::pair<QString, qint64>>;
    QFETCH(QByteArray, text);
    QFETCH(Versions, versions);
    QCOMPARE(parseInstalledVersions(text), versions);
}

void tst_updater::olderVersionsNeverComeBack_data()
{
    QTest::addColumn<Rollback>("rollback");
    QTest::newRow("after a discard") << Rollback::AfterDiscard;
    QTest::newRow("below what the setup installed") << Rollback::BelowInstalled;
    QTest::newRow("waiting, older than a newer setup") << Rollback::WaitingOlderThanSetup;
}

// Whoever controls the remote list and the download server can offer any file the publisher
// ever signed: none older than one the folder has had, or its setup program installed, is
// fetched or put in place. The same version fetched again after a discard is not older.
void tst_updater::olderVersionsNeverComeBack()
{
    QFETCH(Rollback, rollback);
    Installation& site = install();
    const QString help = QStringLiteral("Help.txt");
    // Does what a setup program leaves behind: the file itself and the list of installed versions
    // beside it, here with Help.txt at 3. The updater is expected to take that 3 as the lowest
    // version it may use.
    const auto installBySetup = [&] {
        writeFile(site.program() + help, "help 3, from the setup program");
        writeFile(site.program() + InstalledVersionsFileName, "Orvane 1\nHelp.txt 3\n");
    };
    site.addRemote(help, 2);
    site.publish(help, "help 2", 2);
    if (rollback == Rollback::BelowInstalled)
        installBySetup();
    site.run();
    COMPARE_STARTS(site, QStringList{"1"});
    // With 3 installed, the offered 2 is too old and is not fetched; in the other two cases
    // nothing is installed yet and it is.
    QCOMPARE(site.waitingFiles(), rollback == Rollback::BelowInstalled ? QStringList()
                                                                       : QStringList{help});

    // The publisher's old version 1, signed as it was then, served again with its old row.
    const auto rollBack = [&] {
        // The signature is genuine, so checking it cannot keep the old file out; only the
        // remembered lowest version can.
        site.publish(help, "help 1", 1);
        site.setRemoteVersions(1);
    };
    QStringList expectedRows;
    QByteArray expectedInPlace;
    switch (rollback) {
    case Rollback::AfterDiscard:
        // The altered file is discarded and its row falls to 0, so going by the row alone, version
        // 1 would look new. The version 2 the folder has had must still block it. Nothing is ever
        // put in place, hence the empty expected content.
        writeFile(site.downloadFolder() + u'/' + help, "help 2, altered");
        rollBack();
        expectedRows = QStringList{"Help.txt=0"};
        break;
    case Rollback::BelowInstalled:
        // The rows come from the setup program's list and stand in its order, with Help.txt at 3
        // although version 2 was offered.
        QCOMPARE(site.localRows(), (QStringList{"Orvane=1", "Help.txt=3"}));
        site.setRemoteVersions(2);
        rollBack();
        expectedRows = QStringList{"Orvane=1", "Help.txt=3"};
        expectedInPlace = "help 3, from the setup program";
        break;
    case Rollback::WaitingOlderThanSetup:
        installBySetup();
        // Version 2 waits with a valid signature, but version 3 is now installed: the download is
        // dropped and the row raised to 3. Help.txt comes first here because its row existed
        // before the list brought in Orvane.
        expectedRows = QStringList{"Help.txt=3", "Orvane=1"};
        expectedInPlace = "help 3, from the setup program";
        break;
    }
    site.run();
    COMPARE_STARTS(site, (QStringList{"1", "1"}));
    QCOMPARE(site.messages, QStringList());
    QCOMPARE(site.waitingFiles(), QStringList());
    QCOMPARE(site.everythingDownloaded(), QStringList());
    QCOMPARE(site.programFile(help), expectedInPlace);
    QCOMPARE(site.localRows(), expectedRows);

    // A version as new as the floor is fetched and put in place.
    const qint64 floor = rollback == Rollback::AfterDiscard ? 2 : 3;
    // After the discard the row is 0 and the lowest allowed version 2, so an equal 2 is fetched
    // and put in place. In the other cases the row is already 3, so the 3 on offer is not newer
    // and the setup program's file stays, although the published bytes differ.
    site.publish(help, "help " + QByteArray::number(floor) + ", published", floor);
    site.setRemoteVersions(floor);
    // Two starts are needed to see a published version in place: one to fetch it and one to place
    // it.
    site.run();
    site.run();
    COMPARE_STARTS(site, (QStringList{"1", "1", "1", "1"}));
    QCOMPARE(site.programFile(help),
             rollback == Rollback::AfterDiscard ? QByteArray("help 2, published") : expectedInPlace);
    // Version 4 lies above the lowest allowed version in each case, so all three end with the same
    // file in place.
    site.publish(help, "help 4", 4);
    site.setRemoteVersions(4);
    site.run();
    site.run();
    COMPARE_STARTS(site, (QStringList{"1", "1", "1", "1", "1", "1"}));
    QCOMPARE(site.programFile(help), QByteArray("help 4"));
}

void tst_updater::programFolderOthersMayChange_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<bool>("otherOwner");
    QTest::addColumn<bool>("refused");
    QTest::newRow("the user's own, 0755") << 0755 << false << false;
    QTest::newRow("the user's own, 0700") << 0700 << false << false;
    QTest::newRow("writable by everyone") << 0777 << false << true;
    // The sticky bit keeps others from deleting or renaming what they do not own, but they can
    // still add files to the folder, so it does not make the folder acceptable.
    QTest::newRow("writable by others, sticky") << 01757 << false << true;
    QTest::newRow("another user's, 0755") << 0755 << true << true;
}

// A program folder that other users of the computer may change holds programs they may have
// chosen: nothing is put in place, nothing fetched, and Orvane is not started; the message names
// the folder.
void tst_updater::programFolderOthersMayChange()
{
    QFETCH(int, mode);
    QFETCH(bool, otherOwner);
    QFETCH(bool, refused);
    if (otherOwner && ::geteuid() != 0)
        QSKIP("only root can give a folder to another user");
    Installation& site = install();
    site.publish(QStringLiteral("Help.txt"), "help 1", 1);
    site.addRemote(QStringLiteral("Help.txt"), 1);
    // The path without its trailing slash, the form in which the message names the folder as well.
    const QByteArray folder = QFile::encodeName(QDir::cleanPath(site.program()));
    // Gives the folder back to the running user with full access, on early returns too, so that
    // the temporary folder around it can be removed.
    const auto restore = qScopeGuard([&] {
        ::chown(folder.constData(), ::geteuid(), ::getegid());
        ::chmod(folder.constData(), 0700);
    });
    if (otherOwner)
        QCOMPARE(::chown(folder.constData(), 65534, 65534), 0);
    // Comes after the change of owner. In the last row the mode is an ordinary 0755, so the owner
    // is the only reason to refuse.
    QCOMPARE(::chmod(folder.constData(), mode_t(mode)), 0);
    const auto before = site.programFiles();

    site.run();
    if (!refused) {
        COMPARE_STARTS(site, QStringList{"1"});
        QCOMPARE(site.messages, QStringList());
        QCOMPARE(site.waitingFiles(), QStringList{"Help.txt"});
        return;
    }
    // Compared directly and not through the log: since no start is asked for, there is no script
    // to wait for.
    QCOMPARE(site.starts, 0);
    QCOMPARE(site.messages, QStringList{folderOpenToOthersMessage(site.program())});
    QVERIFY2(site.messages[0].contains(QDir::cleanPath(site.program()) + QStringLiteral(", ")),
             qPrintable(site.messages[0]));
    QCOMPARE(site.programFiles(), before);
    // Neither the download folder nor the store nor the marker is created, so the folder is judged
    // before the updater writes anything into it.
    QVERIFY(!QFile::exists(site.downloadFolder()));
    QVERIFY(!QFile::exists(site.program() + QStringLiteral("Local.db")));
    QVERIFY(!QFile::exists(site.program() + QStringLiteral("ApplicationRunningFile.txt")));
}

// A program file set aside while in use (where the system cannot replace it) is removed at the
// next start; nothing else in the program folder is touched.
void tst_updater::setAsideFilesAreRemoved()
{
    Installation& site = install();
    const QStringList setAside{".Orvane.0.old", ".libcrypto-3-x64.dll.9.old"};
    // Each of these misses the pattern in one respect: no number, no leading dot, a dot too many,
    // two digits, a space in the name, or something after ".old". The updater deletes what
    // matches, so a looser pattern would cost the user files.
    const QStringList kept{".Orvane.old", "Orvane.0.old", "..Orvane.0.old", ".Orvane.10.old",
                           ".with space.0.old", ".Orvane.0.old.txt"};
    for (const QString& name : setAside + kept)
        writeFile(site.program() + name, "old");
    // Ties the function that makes such a name to the one that recognises it: "Orvane" with 0
    // gives ".Orvane.0.old".
    QCOMPARE(setAsideName(QStringLiteral("Orvane"), 0), setAside[0]);
    for (const QString& name : setAside)
        QVERIFY2(isSetAsideName(name), qPrintable(name));
    for (const QString& name : kept)
        QVERIFY2(!isSetAsideName(name), qPrintable(name));

    site.run();
    COMPARE_STARTS(site, QStringList{"1"});
    for (const QString& name : setAside)
        QVERIFY2(!QFile::exists(site.program() + name), qPrintable(name));
    for (const QString& name : kept)
        QCOMPARE(site.programFile(name), QByteArray("old"));
}

void tst_updater::linksAtMarkerAndStoreAreNotFollowed_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("content");   // of the file the link leads to
    QTest::addColumn<bool>("updates");          // whether the run still fetches
    // A marker that cannot be opened is a marker that cannot be held: the program only starts.
    QTest::newRow("running marker") << "ApplicationRunningFile.txt" << QByteArray("a file of the user's")
                                    << false;
    // An empty file is one SQLite would make its store in.
    QTest::newRow("local store") << "Local.db" << QByteArray() << true;
}

// A link at the running marker's or the local store's name is never followed: the file it leads
// to stays as it was.
void tst_updater::linksAtMarkerAndStoreAreNotFollowed()
{
    QFETCH(QString, name);
    QFETCH(QByteArray, content);
    QFETCH(bool, updates);
    Installation& site = install();
    site.publish(QStringLiteral("Help.txt"), "help 1", 1);
    site.addRemote(QStringLiteral("Help.txt"), 1);
    const QTemporaryDir outside;
    const QString target = outside.filePath(QStringLiteral("target"));
    writeFile(target, content);
    // Planted before the first start, when neither the marker nor the store exists, so the updater
    // meets the link where it would otherwise create its own file.
    QVERIFY(QFile::link(target, site.program() + name));

    site.run();
    COMPARE_STARTS(site, QStringList{"1"});
    QCOMPARE(site.messages, QStringList());
    QCOMPARE(readFile(target), content);
    // The link at the marker is left standing, since the run only starts the program. The one at
    // the store is gone after a run that goes on to fetch.
    QCOMPARE(QFileInfo(site.program() + name).isSymLink(), !updates);
    QCOMPARE(site.waitingFiles(), updates ? QStringList{"Help.txt"} : QStringList());
}

// Runs the cases under a QCoreApplication, so no display is needed. The moc output is included
// below because the class with Q_OBJECT is defined in this source file and not in a header.
QTEST_GUILESS_MAIN(tst_updater)
#include "tst_updater.moc"
