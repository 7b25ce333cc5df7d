#include "DownloadFolder.h"

#include "PlainFileName.h"
#include "platform/download/Download.h"

#include <QDir>
#include <QScopeGuard>

namespace {

const QString DownloadFolderName = QStringLiteral("Downloaded");
const QString SignatureFolderName = QStringLiteral(".signatures");

const download::Limits signatureLimits{std::chrono::seconds(15), std::chrono::seconds(60),
                                       longestSignatureFile};

download::Limits fileLimits(qint64 signedLength)
{
    return {std::chrono::seconds(15), std::chrono::minutes(30), signedLength};
}

QString signatureName(const QString& fileName)
{
    return fileName + QStringLiteral(".sig");
}

bool isLoneRegularFile(const QFile& file)
{
    const auto kind = kindOf(file);
    return kind && kind->regular && kind->links == 1;
}

bool isRegularFile(const QFile& file)
{
    const auto kind = kindOf(file);
    return kind && kind->regular;
}

} // namespace

DownloadFolder::DownloadFolder(const QString& programFolder)
    : m_programPath(programFolder),
      m_path(QDir(programFolder).filePath(DownloadFolderName))
{
}

bool DownloadFolder::create()
{
    m_program = Folder::open(m_programPath);
    m_downloads.reset();
    m_signatures.reset();
    if (!m_program)
        return false;
    // What an earlier start set aside while it was in use; one still in use stays for later.
    for (const QString& name : m_program->entries())
        if (isSetAsideName(name))
            m_program->remove(name);
    m_downloads = m_program->ownSubfolder(DownloadFolderName);
    if (m_downloads)
        m_signatures = m_downloads->ownSubfolder(SignatureFolderName);
    return m_signatures.has_value();
}

DownloadFolder::Placing DownloadFolder::discard(const QString& fileName) const
{
    m_downloads->remove(fileName);
    m_signatures->remove(signatureName(fileName));
    return Placing::Discarded;
}

DownloadFolder::Placing DownloadFolder::place(const QString& fileName, const PublisherKey& key,
                                              VersionFloor& floor) const
{
    // Opened once: everything below reads this file, whatever the name comes to mean meanwhile.
    // A second name would tie the program file to a file elsewhere.
    const auto waiting = m_downloads->openForReading(fileName);
    if (!waiting || !isLoneRegularFile(*waiting))
        return discard(fileName);
    const auto signatureFile = m_signatures->openForReading(signatureName(fileName));
    const auto signedFile = signatureFile && isRegularFile(*signatureFile)
        ? readSignedFile(*signatureFile)
        : std::nullopt;
    if (!signedFile || signedFile->fileName != fileName || !key.verifies(*signedFile)
        || signedFile->version < floor.of(fileName))
        return discard(fileName);

    // The copy beside the target is written from the bytes being checked; a new version keeps
    // the modes of the file it replaces, so an executable stays one.
    const QString copyName = workingName(fileName);
    const auto copy = m_program->createExclusive(copyName, m_program->fileMode(fileName));
    if (!copy)
        return Placing::Waits;
    auto removeCopy = qScopeGuard([&] { m_program->remove(copyName); });
    // One byte more than signed is enough to tell a longer file.
    const auto digest = digestOf(*waiting, copy.get(), signedFile->digest.length + 1);
    if (!digest)
        return Placing::Waits;
    if (*digest != signedFile->digest)
        return discard(fileName);
    if (!copy->flush())
        return Placing::Waits;
    copy->close();

    if (m_beforePlacing)
        m_beforePlacing(fileName);
    if (!Folder::rename(*m_program, copyName, *m_program, fileName))
        return Placing::Waits;
    removeCopy.dismiss();
    floor.raise(fileName, signedFile->version);
    m_downloads->remove(fileName);
    m_signatures->remove(signatureName(fileName));
    return Placing::Placed;
}

QStringList DownloadFolder::putInPlace(const PublisherKey& key, VersionFloor& floor) const
{
    QStringList discarded;
    if (!m_signatures)
        return discarded;
    for (const QString& fileName : m_downloads->entries())
        if (isPlainFileName(fileName) && place(fileName, key, floor) == Placing::Discarded)
            discarded << fileName;
    return discarded;
}

bool DownloadFolder::fetch(const QString& baseAddress, const QString& fileName, qint64 version,
                           const PublisherKey& key) const
{
    if (!m_signatures)
        return false;
    const QString signaturePart = workingName(signatureName(fileName));
    const QString filePart = workingName(fileName);
    const auto removeParts = qScopeGuard([&] {
        m_downloads->remove(signaturePart);
        m_downloads->remove(filePart);
    });

    // Both parts are read back through the handles they were written by.
    const QString address = baseAddress + fileName;
    const auto signaturePartFile = m_downloads->createExclusive(signaturePart);
    if (!signaturePartFile
        || !download::fetchInto(signatureName(address), *signaturePartFile, signatureLimits).ok()
        || !signaturePartFile->seek(0))
        return false;
    const auto signedFile = readSignedFile(*signaturePartFile);
    if (!signedFile || signedFile->fileName != fileName || signedFile->version != version
        || !key.verifies(*signedFile))
        return false;
    const auto filePartFile = m_downloads->createExclusive(filePart);
    if (!filePartFile
        || !download::fetchInto(address, *filePartFile, fileLimits(signedFile->digest.length)).ok()
        || !filePartFile->seek(0)
        || digestOf(*filePartFile, nullptr, signedFile->digest.length + 1) != signedFile->digest)
        return false;
    signaturePartFile->close();
    filePartFile->close();
    // Signature first: a crash between the two leaves a waiting file that fails its check.
    return Folder::rename(*m_downloads, signaturePart, *m_signatures, signatureName(fileName))
        && Folder::rename(*m_downloads, filePart, *m_downloads, fileName);
}
