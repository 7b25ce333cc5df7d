// The updater's folder handling as every system must give it, Windows as well as Linux: each
// case holds for both, so this suite runs on both (Windows under Wine). Cases that plant links
// or change permissions are POSIX-only and live in tst_updater.

#include "updater/Folder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

namespace {

QByteArray readFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

bool writeFile(const QString& path, const QByteArray& content)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate)
        && file.write(content) == content.size();
}

// Whether `name` opens as a regular file of the folder; a folder may open, but never as one.
bool opensAsRegularFile(const Folder& folder, const QString& name)
{
    const auto file = folder.openForReading(name);
    const auto kind = file ? kindOf(*file) : std::nullopt;
    return kind && kind->regular;
}

} // namespace

class tst_folder : public QObject {
    Q_OBJECT

private slots:
    void init();

    void createdFileIsNewWhateverStoodAtTheName_data();
    void createdFileIsNewWhateverStoodAtTheName();
    void fileOpenedForReadingIsOneRegularFile();
    void folderOpenedForReadingIsNoRegularFile();
    void lockIsHeldByOneHandleAtATime();
    void renameReplacesTheTarget();
    void subfolderTakesThePlaceOfAFile();
    void entriesAndRemove();
    void namesAreLookedUpInTheFolderHeld();
    void namesThatLeaveTheFolderAreRefused_data();
    void namesThatLeaveTheFolderAreRefused();

private:
    std::unique_ptr<QTemporaryDir> m_dir;
    QString path(const QString& name) const { return m_dir->filePath(name); }
};

void tst_folder::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
}

void tst_folder::createdFileIsNewWhateverStoodAtTheName_data()
{
    QTest::addColumn<QByteArray>("before");
    QTest::newRow("nothing") << QByteArray();
    QTest::newRow("a file left by a crash") << QByteArray("half of an older copy");
}

void tst_folder::createdFileIsNewWhateverStoodAtTheName()
{
    QFETCH(QByteArray, before);
    if (!before.isNull())
        QVERIFY(writeFile(path("Orvane.exe.part"), before));
    const auto folder = Folder::open(m_dir->path());
    QVERIFY(folder);

    const auto file = folder->createExclusive("Orvane.exe.part");
    QVERIFY(file);
    QCOMPARE(file->size(), 0);
    QCOMPARE(file->write("new bytes"), 9);
    QVERIFY(file->seek(0));
    QCOMPARE(file->readAll(), QByteArray("new bytes"));
    file->close();
    QCOMPARE(readFile(path("Orvane.exe.part")), QByteArray("new bytes"));
}

void tst_folder::fileOpenedForReadingIsOneRegularFile()
{
    QVERIFY(writeFile(path("waiting"), "signed bytes"));
    const auto folder = Folder::open(m_dir->path());
    QVERIFY(folder);

    QVERIFY(opensAsRegularFile(*folder, "waiting"));
    const auto file = folder->openForReading("waiting");
    QVERIFY(file);
    QCOMPARE(file->readAll(), QByteArray("signed bytes"));
    const auto kind = kindOf(*file);
    QVERIFY(kind);
    QVERIFY(kind->regular);
    QCOMPARE(kind->links, 1);
    QVERIFY(folder->fileMode("waiting"));
    QVERIFY(!folder->openForReading("missing"));
    QVERIFY(!folder->fileMode("missing"));
}

void tst_folder::folderOpenedForReadingIsNoRegularFile()
{
    QVERIFY(QDir(m_dir->path()).mkdir("inner"));
    const auto folder = Folder::open(m_dir->path());
    QVERIFY(folder);

    // One system refuses to open a folder as a file, the other opens it: neither may pass it
    // off as a regular file.
    QVERIFY(!opensAsRegularFile(*folder, "inner"));
    QVERIFY(!folder->fileMode("inner"));
}

void tst_folder::lockIsHeldByOneHandleAtATime()
{
    QVERIFY(writeFile(path("ApplicationRunningFile.txt"), ""));
    QFile first(path("ApplicationRunningFile.txt"));
    QFile second(path("ApplicationRunningFile.txt"));
    QVERIFY(first.open(QIODevice::ReadWrite));
    QVERIFY(second.open(QIODevice::ReadWrite));

    QVERIFY(lockExclusively(first));
    QVERIFY(!lockExclusively(second));
    first.close();
    QVERIFY(lockExclusively(second));
}

void tst_folder::renameReplacesTheTarget()
{
    QVERIFY(writeFile(path("Orvane.exe"), "old program"));
    QVERIFY(QDir(m_dir->path()).mkdir("Downloaded"));
    QVERIFY(writeFile(path("Downloaded/Orvane.exe"), "new program"));
    const auto program = Folder::open(m_dir->path());
    QVERIFY(program);
    const auto downloads = Folder::open(path("Downloaded"));
    QVERIFY(downloads);

    QVERIFY(Folder::rename(*downloads, "Orvane.exe", *program, "Orvane.exe"));
    QCOMPARE(readFile(path("Orvane.exe")), QByteArray("new program"));
    QVERIFY(!QFileInfo::exists(path("Downloaded/Orvane.exe")));
    QVERIFY(!Folder::rename(*downloads, "Orvane.exe", *program, "Orvane.exe"));
}

void tst_folder::subfolderTakesThePlaceOfAFile()
{
    QVERIFY(writeFile(path("Downloaded"), "not a folder"));
    const auto folder = Folder::open(m_dir->path());
    QVERIFY(folder);

    const auto downloads = folder->ownSubfolder("Downloaded");
    QVERIFY(downloads);
    QVERIFY(QFileInfo(path("Downloaded")).isDir());
    QVERIFY(downloads->createExclusive("inside"));
    QVERIFY(QFileInfo::exists(path("Downloaded/inside")));
    // Asked again, the same folder is kept with what it holds.
    QVERIFY(folder->ownSubfolder("Downloaded"));
    QVERIFY(QFileInfo::exists(path("Downloaded/inside")));
}

void tst_folder::entriesAndRemove()
{
    QVERIFY(writeFile(path("a"), "1"));
    QVERIFY(writeFile(path("b"), "2"));
    const auto folder = Folder::open(m_dir->path());
    QVERIFY(folder);

    QStringList names = folder->entries();
    names.sort();
    QCOMPARE(names, QStringList({"a", "b"}));
    QVERIFY(folder->remove("a"));
    QVERIFY(!folder->remove("a"));
    QCOMPARE(folder->entries(), QStringList({"b"}));
}

void tst_folder::namesAreLookedUpInTheFolderHeld()
{
    QVERIFY(QDir(m_dir->path()).mkdir("program"));
    const auto folder = Folder::open(path("program"));
    QVERIFY(folder);

    // One system lets the held folder be moved, the other keeps it where it is; either way a
    // file made afterwards lands in the folder held, never at the path it was opened by.
    const bool moved = QDir(m_dir->path()).rename("program", "moved");
    if (moved)
        QVERIFY(QDir(m_dir->path()).mkdir("program"));
    QVERIFY(folder->createExclusive("marker"));
    QCOMPARE(QFileInfo::exists(path("moved/marker")), moved);
    QCOMPARE(QFileInfo::exists(path("program/marker")), !moved);
}

void tst_folder::namesThatLeaveTheFolderAreRefused_data()
{
    QTest::addColumn<QString>("name");
    QTest::newRow("parent") << "..";
    QTest::newRow("empty") << "";
}

void tst_folder::namesThatLeaveTheFolderAreRefused()
{
    QFETCH(QString, name);
    QVERIFY(QDir(m_dir->path()).mkdir("program"));
    const auto folder = Folder::open(path("program"));
    QVERIFY(folder);

    QVERIFY(!folder->createExclusive(name));
    QVERIFY(!opensAsRegularFile(*folder, name));
}

QTEST_GUILESS_MAIN(tst_folder)
#include "tst_folder.moc"
