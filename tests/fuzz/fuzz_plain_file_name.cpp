// Remote file names through the updater's plain-name check, against the rule written out
// character by character.

#include "FuzzCheck.h"

#include "updater/PlainFileName.h"

namespace {

bool plainCharacter(QChar c)
{
    const char16_t u = c.unicode();
    return (u >= u'A' && u <= u'Z') || (u >= u'a' && u <= u'z') || (u >= u'0' && u <= u'9')
        || u == u'.' || u == u'_' || u == u'-';
}

bool deviceName(const QString& name)
{
    QString stem = name.left(name.indexOf(u'.') < 0 ? name.size() : name.indexOf(u'.'));
    for (QChar& c : stem)
        if (c >= u'a' && c <= u'z')
            c = QChar(c.unicode() - u'a' + u'A');
    if (stem == u"CON" || stem == u"PRN" || stem == u"AUX" || stem == u"NUL")
        return true;
    return stem.size() == 4 && (stem.startsWith(u"COM") || stem.startsWith(u"LPT"))
        && stem.at(3) >= u'1' && stem.at(3) <= u'9';
}

bool expected(const QString& name)
{
    if (name.isEmpty() || name.size() > longestPlainFileName)
        return false;
    for (QChar c : name)
        if (!plainCharacter(c))
            return false;
    return !name.startsWith(u'.') && !name.endsWith(u'.') && !deviceName(name);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const fuzz::Input in(data, size);
    const QString name = in.text();
    const bool plain = isPlainFileName(name);
    FUZZ_CHECK_TEXT(plain == expected(name), name);
    if (plain) {
        // Every name the updater writes for it fits in one file name of the file system.
        FUZZ_CHECK_TEXT(workingName(name + QStringLiteral(".sig")).size() <= 255, name);
        FUZZ_CHECK_TEXT(!name.contains(u'/') && !name.contains(u'\\') && name != u"..", name);
    }
    return 0;
}
