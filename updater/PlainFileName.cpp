/*
 * Decides which remote file names may become paths, and builds and recognises the dotted names the
 * updater derives from them.
 */
#include "PlainFileName.h"

#include <QRegularExpression>

namespace {

bool isDeviceName(const QString& name)
{
    // Windows opens the device whatever follows the first dot.
    static const QRegularExpression device(
        QRegularExpression::anchoredPattern(QStringLiteral("CON|PRN|AUX|NUL|COM[1-9]|LPT[1-9]")),
        QRegularExpression::CaseInsensitiveOption);
    // Only "nul" of "nul.tar.gz" is compared, so that name is refused; "console.txt" passes, since
    // the whole part must match.
    return device.match(name.section(QLatin1Char('.'), 0, 0)).hasMatch();
}

} // namespace

bool isPlainFileName(const QString& name)
{
    static const QRegularExpression plain(QRegularExpression::anchoredPattern(
        QStringLiteral("[A-Za-z0-9_-][A-Za-z0-9._-]*")));
    // At the limit of 245, the leading dot and ".sig.part" give 1 + 245 + 9 = 255.
    return name.size() <= longestPlainFileName && plain.match(name).hasMatch()
        && !name.endsWith(QLatin1Char('.')) && !isDeviceName(name);
}

QString workingName(const QString& name)
{
    return u'.' + name + QStringLiteral(".part");
}

QString setAsideName(const QString& name, int n)
{
    return u'.' + name + u'.' + QString::number(n) + QStringLiteral(".old");
}

bool isSetAsideName(const QString& name)
{
    // ".Orvane.exe.3.old" yields "Orvane.exe", which must itself be a plain name.
    static const QRegularExpression setAside(
        QRegularExpression::anchoredPattern(QStringLiteral("\\.(.+)\\.[0-9]\\.old")));
    const auto match = setAside.match(name);
    return match.hasMatch() && isPlainFileName(match.captured(1));
}
