// orvane-publish: the publisher's side of the updater's checks. Makes the key pair and writes
// the "<file>.sig" that must sit beside every file placed under the download address.

#include "PlainFileName.h"
#include "Signature.h"
#include "shared/NoOpensslConfig.h"

#include <QFile>
#include <QFileInfo>
#include <QStringList>

#include <cstdio>
#include <exception>

namespace {

// Exit status 2 marks a malformed command line, while failure() returns 1 for a command that was
// understood but could not be carried out, so a calling script can tell them apart.
int usage()
{
    std::fputs("usage: orvane-publish keygen PRIVATE PUBLIC\n"
               "       orvane-publish sign PRIVATE FILE VERSION\n", stderr);
    return 2;
}

int failure(const QString& text)
{
    std::fprintf(stderr, "orvane-publish: %s\n", qPrintable(text));
    return 1;
}

// Creates the file, refusing to replace one; the permissions apply from its creation on, so the
// private key is never readable by others, not even for a moment.
bool writeNewFile(const QString& path, const QByteArray& content, QFileDevice::Permissions mode,
                  QString& error)
{
    QFile file(path);
    // NewOnly makes the open fail if the path already exists. The flush pushes QFile's buffer out
    // here, because an error met later, when the destructor closes the file, would go unreported.
    if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly, mode)
        || file.write(content) != content.size() || !file.flush()) {
        error = QStringLiteral("%1: %2").arg(path, file.errorString());
        return false;
    }
    return true;
}

int keygen(const QString& privatePath, const QString& publicPath)
{
    const SigningKey key = SigningKey::generate();
    QString error;
    if (!writeNewFile(privatePath, key.toPem(), QFileDevice::ReadOwner | QFileDevice::WriteOwner,
                      error))
        return failure(error);
    const QByteArray publicLine = key.publicKey().toBase64().toLatin1() + '\n';
    if (!writeNewFile(publicPath, publicLine,
                      QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup
                          | QFileDevice::ReadOther,
                      error)) {
        // Takes back the private key when the public one cannot be written. Left behind, it would
        // make the next keygen with the same paths fail, since writeNewFile refuses an existing
        // file.
        QFile::remove(privatePath);
        return failure(error);
    }
    return 0;
}

int sign(const QString& privatePath, const QString& filePath, const QString& versionText)
{
    // Only the last path component is checked and signed: for "out/app-1.bin" that is "app-1.bin",
    // so the publisher's own directories stay out of the signature.
    const QString name = QFileInfo(filePath).fileName();
    if (!isPlainFileName(name))
        return failure(QStringLiteral("%1 is not a name the updater accepts: use at most %2 "
                                      "letters, digits, '.', '_' and '-', not beginning with a "
                                      "dot.")
                           .arg(name)
                           .arg(longestPlainFileName));
    bool ok = false;
    const qint64 version = versionText.toLongLong(&ok);
    // Text such as "1.2", an empty argument or a number too large for 64 bits clears ok; "0" and
    // "-3" parse but fail the range test.
    if (!ok || version < 1)
        return failure(QStringLiteral("The version must be a whole number of 1 or more."));

    QFile privateFile(privatePath);
    if (!privateFile.open(QIODevice::ReadOnly))
        return failure(QStringLiteral("%1: %2").arg(privatePath, privateFile.errorString()));
    const auto key = SigningKey::fromPem(privateFile.readAll());
    if (!key)
        return failure(QStringLiteral("%1 holds no Ed25519 private key.").arg(privatePath));
    const auto digest = digestOfFile(filePath);
    if (!digest)
        return failure(QStringLiteral("%1 cannot be read.").arg(filePath));

    const QString sigPath = filePath + QStringLiteral(".sig");
    QFile sigFile(sigPath);
    // Signing comes before the open below, which truncates. A bad name, version, key or file, or
    // an exception while signing, thus leaves an earlier .sig as it was. Unlike the key files, a
    // .sig may be replaced, so a file can be signed again.
    const QByteArray text = key->sign(name, version, *digest).toText();
    if (!sigFile.open(QIODevice::WriteOnly | QIODevice::Truncate)
        || sigFile.write(text) != text.size() || !sigFile.flush())
        return failure(QStringLiteral("%1: %2").arg(sigPath, sigFile.errorString()));
    return 0;
}

} // namespace

int main(int argc, char* argv[])
{
    // OpenSSL sets itself up on first use, so this stays ahead of all key work.
    ReadNoOpensslConfiguration();
    QStringList args;
    for (int i = 1; i < argc; ++i)
        args << QString::fromLocal8Bit(argv[i]);
    try {
        // The counts include the command word but not the program name. A wrong count or an
        // unknown word falls through to usage().
        if (args.size() == 3 && args[0] == QLatin1String("keygen"))
            return keygen(args[1], args[2]);
        if (args.size() == 4 && args[0] == QLatin1String("sign"))
            return sign(args[1], args[2], args[3]);
    } catch (const std::exception& e) {
        return failure(QString::fromUtf8(e.what()));
    }
    return usage();
}
