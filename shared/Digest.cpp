/*
 * Makes lowercase hexadecimal MD5 digests of text and chains them, with pepper strings mixed in,
 * into a password hash.
 */
#include "Digest.h"

#include <QByteArray>

#include <openssl/evp.h>

#include <stdexcept>

QString MD5(const QString& texto)
{
    QByteArray bytes;
    bytes.reserve(texto.size());
    for (QChar unit : texto)
        bytes.append(unit.unicode() <= 127 ? char(unit.unicode()) : '?');

    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    // Only a crypto library that refuses MD5 altogether (a FIPS-only build) fails here.
    if (EVP_Digest(bytes.constData(), size_t(bytes.size()), digest, &length, EVP_md5(), nullptr) != 1)
        throw std::runtime_error("The MD5 digest is not available from the crypto library.");
    return QString::fromLatin1(
        QByteArray(reinterpret_cast<const char*>(digest), int(length)).toHex());
}

QString wp_hash_password(const QString& password, const PepperCores& cores)
{
    const QString at = QStringLiteral("@@");
    const QString firstPepper = cores.shortCore + at;
    const QString secondPepper = at + cores.shortCore;
    const QString thirdPepper = at + cores.longCore + at;

    QString Hash = MD5(firstPepper + password + secondPepper);
    // Each pass digests the hexadecimal text of the one before, not its raw bytes. With the four
    // rounds below that makes six passes; another count or order changes the hash.
    Hash = MD5(Hash + thirdPepper);
    for (int round = 0; round < 4; ++round)
        Hash = MD5(Hash);
    return Hash;
}
