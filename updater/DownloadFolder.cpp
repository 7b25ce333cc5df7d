#include "DownloadFolder.h"

#include "PlainFileName.h"
#include "platform/download/Download.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>

#include <filesystem>

namespace {

const download::Limits signatureLimits{std::chrono::seconds(15), std::chrono::seconds(60),
                                       longestSignatureFile};

download::Limits fileLimits(qint64 signedLength)
{
    return {std::chrono::seconds(15), std::chrono::minutes(30), signedLength};
}

} // namespace

bool replaceFile(const QString& from, const QString& to)
{
    std::error_code error;
    std::filesystem::rename(std::filesystem::path(from.toStdU16String()),
                            std::filesystem::path(to.toStdU16String()), error);
    return !error;
}

DownloadFolder::DownloadFolder(const QString& programFolder)
    : m_programFolder(programFolder),
      m_folder(QDir(programFolder).filePath(QStringLiteral("Downloaded")))
{
}

QString DownloadFolder::waiting(const QString& fileName) const
{
    return m_folder + u'/' + fileName;
}

QString DownloadFolder::keptSignature(const QString& fileName) const
{
    return m_folder + QStringLiteral("/.signatures/") + fileName + QStringLiteral(".sig");
}

QString DownloadFolder::arriving(const QString& fileName) const
{
    return m_folder + QStringLiteral("/.") + fileName + QStringLiteral(".part");
}

bool DownloadFolder::create() const
{
    return QDir().mkpath(m_folder + QStringLiteral("/.signatures"));
}

bool DownloadFolder::stillAsSigned(const QString& fileName, const PublisherKey& key) const
{
    const auto signedFile = readSignedFile(keptSignature(fileName));
    return signedFile && signedFile->fileName == fileName && key.verifies(*signedFile)
        && digestOfFile(waiting(fileName)) == signedFile->digest;
}

QStringList DownloadFolder::putInPlace(const PublisherKey& key) const
{
    QStringList discarded;
    const QStringList entries =
        QDir(m_folder).entryList(QDir::Files | QDir::NoSymLinks, QDir::Unsorted);
    for (const QString& fileName : entries) {
        if (!isPlainFileName(fileName))
            continue;
        if (!stillAsSigned(fileName, key)) {
            QFile::remove(waiting(fileName));
            QFile::remove(keptSignature(fileName));
            discarded << fileName;
            continue;
        }
        const QString target = QDir(m_programFolder).filePath(fileName);
        // A new version keeps the modes of the file it replaces: an executable stays one.
        if (QFileInfo(target).isFile())
            QFile::setPermissions(waiting(fileName), QFile::permissions(target));
        if (replaceFile(waiting(fileName), target))
            QFile::remove(keptSignature(fileName));
    }
    return discarded;
}

bool DownloadFolder::fetch(const QString& baseAddress, const QString& fileName, qint64 version,
                           const PublisherKey& key) const
{
    const QString signaturePart = arriving(fileName + QStringLiteral(".sig"));
    const QString filePart = arriving(fileName);
    const auto removeParts = qScopeGuard([&] {
        QFile::remove(signaturePart);
        QFile::remove(filePart);
    });

    const QString address = baseAddress + fileName;
    if (!download::fetchToFile(address + QStringLiteral(".sig"), signaturePart, signatureLimits).ok())
        return false;
    const auto signedFile = readSignedFile(signaturePart);
    if (!signedFile || signedFile->fileName != fileName || signedFile->version != version
        || !key.verifies(*signedFile))
        return false;
    if (!download::fetchToFile(address, filePart, fileLimits(signedFile->digest.length)).ok()
        || digestOfFile(filePart) != signedFile->digest)
        return false;
    // Signature first: a crash between the two leaves a waiting file that fails its check.
    return replaceFile(signaturePart, keptSignature(fileName)) && replaceFile(filePart, waiting(fileName));
}
