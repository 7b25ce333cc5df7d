#pragma once

#include <QByteArray>
#include <QString>

#include <limits>
#include <memory>
#include <optional>

using EVP_PKEY = struct evp_pkey_st;

// Length and SHA-256 of a file's content.
struct FileDigest {
    qint64 length = 0;
    QByteArray sha256;   // lower-case hex

    bool operator==(const FileDigest&) const = default;
};

class QIODevice;

// Reads the file in pieces; empty when it cannot be read.
std::optional<FileDigest> digestOfFile(const QString& path);

// Reads `from` to its end, or until `longest` bytes have been read. With `copyTo`, each piece
// is written there as it is digested, so the copy holds exactly the bytes the digest covers,
// whatever happens to the source meanwhile. Empty when reading or writing fails.
std::optional<FileDigest> digestOf(QIODevice& from, QIODevice* copyTo = nullptr,
                                   qint64 longest = std::numeric_limits<qint64>::max());

// What the publisher vouches for, kept as "<file name>.sig" beside each published file: five
// lines, each ending in a line feed,
//   file <file name>
//   version <version>
//   length <bytes>
//   sha256 <lower-case hex>
//   ed25519 <base64 of the Ed25519 signature over the first four lines, line feeds included>
// Only this exact form is accepted, so one meaning has one text.
struct SignedFile {
    QString fileName;
    qint64 version = 0;
    FileDigest digest;
    QByteArray signature;   // 64 raw bytes

    QByteArray signedPart() const;
    QByteArray toText() const;
    static std::optional<SignedFile> parse(const QByteArray& text);
};

// A signature file is a few lines; anything longer is not one.
constexpr qint64 longestSignatureFile = 4096;

// Reads and parses a signature file of at most longestSignatureFile bytes.
std::optional<SignedFile> readSignedFile(const QString& path);
std::optional<SignedFile> readSignedFile(QIODevice& file);

// The publisher's Ed25519 public key, written in the settings as the base64 of its 32 raw bytes.
class PublisherKey {
public:
    static std::optional<PublisherKey> fromBase64(const QString& text);
    QString toBase64() const;
    bool verifies(const SignedFile& signedFile) const;

private:
    friend class SigningKey;
    explicit PublisherKey(std::shared_ptr<EVP_PKEY> key) : m_key(std::move(key)) {}
    std::shared_ptr<EVP_PKEY> m_key;
};

// The publisher's private key, kept as an unencrypted PKCS#8 PEM file on the publisher's machine.
class SigningKey {
public:
    static SigningKey generate();
    static std::optional<SigningKey> fromPem(const QByteArray& pem);
    QByteArray toPem() const;
    PublisherKey publicKey() const;
    SignedFile sign(const QString& fileName, qint64 version, const FileDigest& digest) const;

private:
    explicit SigningKey(std::shared_ptr<EVP_PKEY> key) : m_key(std::move(key)) {}
    std::shared_ptr<EVP_PKEY> m_key;
};
