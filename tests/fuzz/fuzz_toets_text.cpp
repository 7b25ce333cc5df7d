// Typed texts through ToetsText, InvalidWords and the message of a refused text box.
// Options: bit 0 TestOnlynumbers, bit 1 TestInvalids, bit 2 TestDeadSpace,
// bits 3-6 RequiredLength (0 to 15).

#include "FuzzCheck.h"

#include "shared/Checks.h"

namespace {

bool isAscii(const QString& text)
{
    for (QChar c : text)
        if (c.unicode() > 0x7f)
            return false;
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const fuzz::Input in(data, size);
    const bool onlyNumbers = in.bit(0);
    const bool testInvalids = in.bit(1);
    const bool deadSpace = in.bit(2);
    const int required = in.bits(3, 4);
    const QString text = in.text();

    // The words found: entries of the list, each once, in list order, each in the text with
    // letter case ignored; for ASCII text, every entry that is in the text.
    const QString words = InvalidWords(text);
    const QStringList found = words.isEmpty() ? QStringList() : words.split(QStringLiteral(", "));
    qsizetype previous = -1;
    for (const QString& word : found) {
        const qsizetype at = invalids.indexOf(word);
        FUZZ_CHECK_TEXT(at > previous, text);
        FUZZ_CHECK_TEXT(text.toLower().contains(word.toLower()), text);
        previous = at;
    }
    if (isAscii(text)) {
        for (const QString& entry : invalids)
            FUZZ_CHECK_TEXT(found.contains(entry) == text.contains(entry, Qt::CaseInsensitive), text);
    }

    // Each enabled test can only refuse; with none enabled only the length counts.
    const bool accepted = ToetsText(text, required, onlyNumbers, testInvalids, deadSpace);
    FUZZ_CHECK_TEXT(ToetsText(text, required, false, false, false) == (text.size() >= required), text);
    if (accepted) {
        FUZZ_CHECK_TEXT(text.size() >= required, text);
        FUZZ_CHECK_TEXT(ToetsText(text, required, false, testInvalids, deadSpace), text);
        FUZZ_CHECK_TEXT(ToetsText(text, required, onlyNumbers, false, deadSpace), text);
        FUZZ_CHECK_TEXT(ToetsText(text, required, onlyNumbers, testInvalids, false), text);
        FUZZ_CHECK_TEXT(!testInvalids || words.isEmpty(), text);
        FUZZ_CHECK_TEXT(!deadSpace || (!text.contains(u' ') && !text.startsWith(u'0')), text);
        if (onlyNumbers) {
            for (QChar c : text)
                FUZZ_CHECK_TEXT(c >= u'0' && c <= u'9', text);
        }
    }

    // The message: the first line names the box, the length line is always there, one line per
    // enabled test that has something to say, and the words found at the end.
    const QString label = QStringLiteral("Name");
    const QString message = ToetsTextMessage(label, text, required, onlyNumbers, testInvalids);
    const QStringList lines = message.split(u'\r');
    const bool listsWords = testInvalids && !words.isEmpty();
    FUZZ_CHECK_TEXT(lines.size() == 2 + int(onlyNumbers) + int(listsWords), text);
    FUZZ_CHECK_TEXT(lines.first() == InvalidValueMessage(label), text);
    FUZZ_CHECK_TEXT(lines.at(1).contains(QString::number(required)), text);
    if (listsWords)
        FUZZ_CHECK_TEXT(lines.last().endsWith(QStringLiteral(": ") + words), text);
    return 0;
}
