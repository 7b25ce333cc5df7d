/*
 * Computes SHA-256 digests of files, and makes, reads and checks the signed text that vouches for
 * them. A file's name, version and digest go into a SignedFile; the private key signs its first
 * four lines, toText writes all five, and the reading side parses them back and checks them with
 * the public key. Unusable input comes back as an empty optional, while a digest, key export or
 * signing step that OpenSSL refuses throws a runtime_error.
 */
#include "Signature.h"

#include <QFile>
#include <QRegularExpression>

#include <openssl/bio.h>
#include <openssl/evp.h>
#include <openssl/pem.h>

#include <stdexcept>

namespace {

constexpr size_t ed25519KeyBytes = 32;
constexpr size_t ed25519SignatureBytes = 64;

struct MdContextDeleter { void operator()(EVP_MD_CTX* c) const { EVP_MD_CTX_free(c); } };
struct PkeyContextDeleter { void operator()(EVP_PKEY_CTX* c) const { EVP_PKEY_CTX_free(c); } };
struct BioDeleter { void operator()(BIO* b) const { BIO_free(b); } };
using MdContext = std::unique_ptr<EVP_MD_CTX, MdContextDeleter>;
using PkeyContext = std::unique_ptr<EVP_PKEY_CTX, PkeyContextDeleter>;
using Bio = std::unique_ptr<BIO, BioDeleter>;

// Takes over the caller's reference to the key: copies of a key object share it, and the last one
// frees it. Null gives an empty pointer that callers can test.
std::shared_ptr<EVP_PKEY> owned(EVP_PKEY* key)
{
    return key ? std::shared_ptr<EVP_PKEY>(key, EVP_PKEY_free) : nullptr;
}

[[noreturn]] void fail(const char* what)
{
    throw std::runtime_error(std::string("OpenSSL could not ") + what + '.');
}

const unsigned char* bytes(const QByteArray& data)
{
    return reinterpret_cast<const unsigned char*>(data.constData());
}

// A decimal number without sign or leading zeros, as toText writes it.
std::optional<qint64> number(const QByteArray& text)
{
    bool ok = false;
    const qint64 value = text.toLongLong(&ok);
    // Writing the value back catches other spellings: "007" reads as 7, which is written "7" and
    // so differs. Digits beyond the range of qint64 already fail in toLongLong.
    if (!ok || value < 0 || QByteArray::number(value) != text)
        return std::nullopt;
    return value;
}

} // namespace

std::optional<FileDigest> digestOfFile(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    return digestOf(file);
}

std::optional<FileDigest> digestOf(QIODevice& from, QIODevice* copyTo, qint64 longest)
{
    const MdContext context(EVP_MD_CTX_new());
    if (!context || EVP_DigestInit_ex(context.get(), EVP_sha256(), nullptr) != 1)
        fail("start a digest");
    FileDigest digest;
    QByteArray piece(64 * 1024, Qt::Uninitialized);
    qint64 read = 0;
    // The request shrinks near the limit, so no byte past it is taken from the source: with a
    // limit of 100000, the first read asks for 65536 bytes and, if it gets them, the next for
    // 34464. Reaching the limit is not a failure; the digest then covers just the bytes read.
    while (digest.length < longest
           && (read = from.read(piece.data(), qMin(qint64(piece.size()), longest - digest.length)))
                  > 0) {
        if (EVP_DigestUpdate(context.get(), piece.constData(), size_t(read)) != 1)
            fail("compute a digest");
        // A short write counts as a failure; what was already written stays in the copy, for the
        // caller to discard.
        if (copyTo && copyTo->write(piece.constData(), read) != read)
            return std::nullopt;
        digest.length += read;
    }
    // The loop ends on 0 at the end of the data and on a negative value after an error; only the
    // second makes the digest worthless.
    if (read < 0)
        return std::nullopt;
    unsigned char sum[EVP_MAX_MD_SIZE];
    unsigned int sumLength = 0;
    if (EVP_DigestFinal_ex(context.get(), sum, &sumLength) != 1)
        fail("finish a digest");
    digest.sha256 = QByteArray(reinterpret_cast<const char*>(sum), int(sumLength)).toHex();
    return digest;
}

// Signing and verifying both rebuild the message here from the fields, so changing a single byte
// of this layout invalidates every signature already made.
QByteArray SignedFile::signedPart() const
{
    return "file " + fileName.toUtf8() + "\nversion " + QByteArray::number(version)
        + "\nlength " + QByteArray::number(digest.length) + "\nsha256 " + digest.sha256 + '\n';
}

QByteArray SignedFile::toText() const
{
    return signedPart() + "ed25519 " + signature.toBase64() + '\n';
}

std::optional<SignedFile> SignedFile::parse(const QByteArray& text)
{
    static const QRegularExpression form(QRegularExpression::anchoredPattern(QStringLiteral(
        "file ([^\\n]+)\\nversion ([0-9]+)\\nlength ([0-9]+)\\nsha256 ([0-9a-f]{64})\\n"
        "ed25519 ([A-Za-z0-9+/=]+)\\n")));
    const QRegularExpressionMatch match = form.match(QString::fromUtf8(text));
    if (!match.hasMatch())
        return std::nullopt;
    const auto version = number(match.captured(2).toLatin1());
    const auto length = number(match.captured(3).toLatin1());
    const auto signature = QByteArray::fromBase64Encoding(
        match.captured(5).toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    // The pattern admits digits of any length and any run of base64 characters, so range and the
    // 64 signature bytes are checked here.
    if (!version || !length || !signature || signature.decoded.size() != ed25519SignatureBytes)
        return std::nullopt;
    SignedFile parsed{match.captured(1), *version, {*length, match.captured(4).toLatin1()},
                      signature.decoded};
    // Refuses every other spelling of the same content, and text that is not UTF-8.
    if (parsed.toText() != text)
        return std::nullopt;
    return parsed;
}

std::optional<SignedFile> readSignedFile(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    return readSignedFile(file);
}

std::optional<SignedFile> readSignedFile(QIODevice& file)
{
    // Asks for one byte beyond the limit to tell a full file from an oversized one: 4096 bytes are
    // parsed, 4097 refused. Reading just 4096 would cut a longer file unnoticed.
    const QByteArray text = file.read(longestSignatureFile + 1);
    if (text.size() > longestSignatureFile)
        return std::nullopt;
    return SignedFile::parse(text);
}

std::optional<PublisherKey> PublisherKey::fromBase64(const QString& text)
{
    // Blanks or a line end around the setting are tolerated, but a wrong character within it is an
    // error rather than skipped.
    const auto raw = QByteArray::fromBase64Encoding(text.trimmed().toLatin1(),
                                                    QByteArray::AbortOnBase64DecodingErrors);
    if (!raw || raw.decoded.size() != ed25519KeyBytes)
        return std::nullopt;
    auto key = owned(EVP_PKEY_new_raw_public_key(EVP_PKEY_ED25519, nullptr, bytes(raw.decoded),
                                                 ed25519KeyBytes));
    if (!key)
        return std::nullopt;
    return PublisherKey(std::move(key));
}

QString PublisherKey::toBase64() const
{
    unsigned char raw[ed25519KeyBytes];
    size_t length = sizeof raw;
    if (EVP_PKEY_get_raw_public_key(m_key.get(), raw, &length) != 1)
        fail("read a public key");
    return QString::fromLatin1(QByteArray(reinterpret_cast<const char*>(raw), int(length)).toBase64());
}

// True means only that this key signed these four lines; whether a file on disk matches them is
// for the caller to find out by comparing digests. OpenSSL returns 1 for a match and 0 or a
// negative value otherwise, so anything but 1 counts as a refusal.
bool PublisherKey::verifies(const SignedFile& signedFile) const
{
    const MdContext context(EVP_MD_CTX_new());
    const QByteArray message = signedFile.signedPart();
    // Ed25519 hashes the message itself, hence no digest type.
    return context && EVP_DigestVerifyInit(context.get(), nullptr, nullptr, nullptr, m_key.get()) == 1
        && EVP_DigestVerify(context.get(), bytes(signedFile.signature),
                            size_t(signedFile.signature.size()), bytes(message),
                            size_t(message.size())) == 1;
}

SigningKey SigningKey::generate()
{
    const PkeyContext context(EVP_PKEY_CTX_new_id(EVP_PKEY_ED25519, nullptr));
    EVP_PKEY* key = nullptr;
    if (!context || EVP_PKEY_keygen_init(context.get()) != 1
        || EVP_PKEY_keygen(context.get(), &key) != 1)
        fail("generate a key");
    return SigningKey(owned(key));
}

std::optional<SigningKey> SigningKey::fromPem(const QByteArray& pem)
{
    // The BIO reads the caller's bytes in place without copying them, so pem must outlive it, as
    // it does here.
    const Bio bio(BIO_new_mem_buf(pem.constData(), int(pem.size())));
    auto key = owned(bio ? PEM_read_bio_PrivateKey(bio.get(), nullptr, nullptr, nullptr) : nullptr);
    // PEM can hold other kinds of private key, such as RSA, which load just as well; the 32-byte
    // buffers and the signature size here fit Ed25519 only.
    if (!key || EVP_PKEY_get_id(key.get()) != EVP_PKEY_ED25519)
        return std::nullopt;
    return SigningKey(std::move(key));
}

QByteArray SigningKey::toPem() const
{
    const Bio bio(BIO_new(BIO_s_mem()));
    if (!bio || PEM_write_bio_PrivateKey(bio.get(), m_key.get(), nullptr, nullptr, 0, nullptr,
                                         nullptr) != 1)
        fail("write a private key");
    char* data = nullptr;
    // The pointer leads into the BIO's own memory, so the bytes are copied into the result before
    // the BIO is freed on return.
    const long length = BIO_get_mem_data(bio.get(), &data);
    return QByteArray(data, int(length));
}

PublisherKey SigningKey::publicKey() const
{
    // Going through the raw public bytes builds a new key without the private half; sharing m_key
    // would carry the private key along in the PublisherKey.
    unsigned char raw[ed25519KeyBytes];
    size_t length = sizeof raw;
    if (EVP_PKEY_get_raw_public_key(m_key.get(), raw, &length) != 1)
        fail("read a public key");
    return PublisherKey(owned(EVP_PKEY_new_raw_public_key(EVP_PKEY_ED25519, nullptr, raw, length)));
}

// The name must not be empty or hold a line feed, and version and length must not be negative, or
// parse will refuse the resulting text.
SignedFile SigningKey::sign(const QString& fileName, qint64 version, const FileDigest& digest) const
{
    SignedFile signedFile{fileName, version, digest, {}};
    const QByteArray message = signedFile.signedPart();
    const MdContext context(EVP_MD_CTX_new());
    // OpenSSL takes the room available from length and puts the size written back into it, so the
    // buffer is sized before the call and trimmed to the result after it.
    size_t length = ed25519SignatureBytes;
    signedFile.signature.resize(qsizetype(length));
    if (!context || EVP_DigestSignInit(context.get(), nullptr, nullptr, nullptr, m_key.get()) != 1
        || EVP_DigestSign(context.get(), reinterpret_cast<unsigned char*>(signedFile.signature.data()),
                          &length, bytes(message), size_t(message.size())) != 1)
        fail("sign");
    signedFile.signature.resize(qsizetype(length));
    return signedFile;
}
