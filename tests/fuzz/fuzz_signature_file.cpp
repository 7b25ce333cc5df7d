// The updater's signature files ("<file name>.sig") through SignedFile::parse and
// readSignedFile: the input as a file that came from the download site, and the input as the
// fields of a signature that is written and read back.

#include "FuzzCheck.h"

#include "updater/Signature.h"

#include <QBuffer>

namespace {

bool isLowerHex(const QByteArray& text)
{
    for (char c : text)
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f')))
            return false;
    return true;
}

void checkFile(const QByteArray& text)
{
    const std::optional<SignedFile> parsed = SignedFile::parse(text);

    // Reading from a device stops at the size a signature file may have.
    QByteArray copy = text;
    QBuffer file(&copy);
    file.open(QIODevice::ReadOnly);
    const std::optional<SignedFile> read = readSignedFile(file);
    FUZZ_CHECK(read.has_value() == (parsed.has_value() && text.size() <= longestSignatureFile));

    if (!parsed)
        return;
    // One meaning, one text: what is accepted is exactly what writing its fields gives.
    FUZZ_CHECK(parsed->toText() == text);
    FUZZ_CHECK(!parsed->fileName.isEmpty() && !parsed->fileName.contains(u'\n'));
    FUZZ_CHECK(parsed->version >= 0 && parsed->digest.length >= 0);
    FUZZ_CHECK(parsed->digest.sha256.size() == 64 && isLowerHex(parsed->digest.sha256));
    FUZZ_CHECK(parsed->signature.size() == 64);
}

// Eight bytes from `at` as a number that is not negative.
qint64 number(const QByteArray& bytes, qsizetype at)
{
    quint64 value = 0;
    for (qsizetype i = at; i < at + 8; ++i)
        value = value << 8 | quint8(i < bytes.size() ? bytes[i] : 0);
    return qint64(value >> 1);
}

void checkWritten(const QByteArray& bytes, const QString& name)
{
    SignedFile signedFile;
    signedFile.fileName = name;
    signedFile.version = number(bytes, 0);
    signedFile.digest.length = number(bytes, 8);
    signedFile.digest.sha256 = bytes.mid(16, 32).leftJustified(32, '\0').toHex();
    signedFile.signature = bytes.mid(48, 64).leftJustified(64, '\0');

    const std::optional<SignedFile> parsed = SignedFile::parse(signedFile.toText());
    // Any name of one line comes back, as UTF-8 wrote it (a lone surrogate, which UTF-8
    // cannot carry, is written as a replacement character).
    FUZZ_CHECK_TEXT(parsed.has_value() == (!name.isEmpty() && !name.contains(u'\n')), name);
    if (!parsed)
        return;
    // (Read after a first character, so that a leading U+FEFF is kept as a character.)
    FUZZ_CHECK_TEXT(parsed->fileName == QString::fromUtf8("f" + name.toUtf8()).mid(1), name);
    FUZZ_CHECK_TEXT(parsed->version == signedFile.version, name);
    FUZZ_CHECK_TEXT(parsed->digest == signedFile.digest, name);
    FUZZ_CHECK_TEXT(parsed->signature == signedFile.signature, name);
    FUZZ_CHECK_TEXT(parsed->signedPart() == signedFile.signedPart(), name);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    checkFile(bytes);

    // Past the 112 bytes of numbers, digest and signature: the file name.
    const fuzz::Input in(data, size);
    const QByteArray fields = in.rest.left(112);
    fuzz::Input name = in;
    name.rest = in.rest.mid(112);
    checkWritten(fields, name.text());
    return 0;
}
