/*
 * Checks the value checks, money, dates, password digest, settings reader and program folder
 * against tables of inputs and expected results. For a table-driven test, Qt Test first runs the
 * slot with the _data suffix to fill the rows, then calls the test slot once for each row, which
 * fetches the columns by name. Locale-dependent money cases are written once and run under two
 * locales. The settings tests start from one complete list of lines, change a few of them, write
 * the result to a file in a shared temporary folder and read it back. No test relies on what
 * another has left behind.
 */
#include "shared/Checks.h"
#include "base/Dates.h"
#include "shared/Digest.h"
#include "shared/MainDir.h"
#include "base/Money.h"
#include "shared/Settings.h"
#include "platform/data/ServerAddresses.h"

#include <QDir>
#include <QFileInfo>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// The test locales differ only in the decimal separator: '.' for C and ',' for German.
// A case is written once with '.' and ',' as in C, and swapped for the German run.
QString inLocale(QString text, const QLocale& locale)
{
    // A locale whose decimal separator is not a comma gets the text back untouched, so the C run
    // uses the cases exactly as written.
    if (locale.decimalPoint() != QLatin1String(","))
        return text;
    // Both characters are swapped in one pass: "1,000.00" becomes "1.000,00". Two replacements one
    // after the other would turn both separators into the same character.
    for (QChar& c : text) {
        if (c == u'.')
            c = u',';
        else if (c == u',')
            c = u'.';
    }
    return text;
}

// The money tables loop over this list, so a locale added here gives every case there another row.
// inLocale only knows the swap of '.' and ',', so a locale with other separators would need more
// than an entry here.
const QList<QLocale> testLocales{QLocale::c(), QLocale(QLocale::German, QLocale::Germany)};

// Gives the prefix for row names, so that the same case has a different name in each run, such as
// "C: zero" and "de_DE: zero", and a failure shows which locale it belongs to.
QString localeTag(const QLocale& locale)
{
    return locale.language() == QLocale::C ? QStringLiteral("C") : locale.name();
}

// The digests in passwordKnownAnswers_data were computed from exactly these cores. Changing a
// character here means computing those digests again.
const PepperCores testCores{QStringLiteral("abcd1234"), QStringLiteral("abcd efghij123")};

// A complete settings file for a server reached over TCP with TLS checked.
const QStringList completeIni{
    QStringLiteral("[Database]"),
    QStringLiteral("Server=db.example.com"),
    QStringLiteral("Port=3307"),
    QStringLiteral("Database=orvane"),
    QStringLiteral("User_Name=bookkeeper"),
    QStringLiteral("Password=Pw-Secret-77"),
    QStringLiteral("TlsMode=verify"),
    QStringLiteral("TlsCaFile=/etc/orvane/ca.pem"),
    QStringLiteral("[Digest]"),
    QStringLiteral("ShortPepperCore=wxyz9876"),
    QStringLiteral("LongPepperCore=wxyz abcdef321"),
    QStringLiteral("[Web]"),
    QStringLiteral("HelpSiteBaseAddress=https://help.example.com"),
    QStringLiteral("BibleSiteBaseAddress=https://verses.example.com"),
    QStringLiteral("[Updater]"),
    QStringLiteral("DownloadBaseAddress=https://files.example.com"),
    QStringLiteral("PublisherPublicKey=publisher.pem"),
};
// These must stay the same as the password and the two cores in completeIni. settingsRefused
// checks that no error message contains them, and after a change in only one place it would search
// for texts that are not in the file and pass without testing anything.
const QStringList secretValues{QStringLiteral("Pw-Secret-77"), QStringLiteral("wxyz9876"),
                               QStringLiteral("wxyz abcdef321")};

// `lines` with the "key=" line replaced by "key=value", or removed when there is no value.
QStringList withValue(QStringList lines, const QString& key, const std::optional<QString>& value)
{
    // Walks from the end so that removing a line does not shift the lines still to be visited. The
    // "=" is part of the match, so the key Database finds "Database=orvane" but not the header
    // "[Database]". A key that is not present leaves the list as it was.
    for (qsizetype i = lines.size() - 1; i >= 0; --i) {
        if (!lines[i].startsWith(key + u'='))
            continue;
        // An empty string is still a value and writes "key=" with nothing behind it; only
        // std::nullopt takes the line out. The tests use both, because an empty password is
        // accepted while a missing one is refused.
        if (value)
            lines[i] = key + u'=' + *value;
        else
            lines.removeAt(i);
    }
    return lines;
}

} // namespace

// Qt Test runs the private slots as tests, in the order of their declaration, and pairs a slot
// with its table purely by the _data suffix. A table slot whose name does not match its test would
// leave that test without rows. Helpers stay outside the slots section, otherwise they would be
// taken for tests.
class TestStandard : public QObject {
    Q_OBJECT

private slots:
    void invalidWords_data();
    void invalidWords();
    void toetsText_data();
    void toetsText();
    void toetsTextMessage_data();
    void toetsTextMessage();
    void toetsGetal_data();
    void toetsGetal();
    void toetsGeld_data();
    void toetsGeld();

    void moneyParse_data();
    void moneyParse();
    void moneyFromDecimalText_data();
    void moneyFromDecimalText();
    void moneyNormalForm_data();
    void moneyNormalForm();
    void moneyArithmetic_data();
    void moneyArithmetic();

    void dateTexts_data();
    void dateTexts();
    void testMyDate_data();
    void testMyDate();
    void myStringToDate_data();
    void myStringToDate();
    void myStringToDateRefuses_data();
    void myStringToDateRefuses();

    void md5KnownAnswers_data();
    void md5KnownAnswers();
    void md5DigestForm_data();
    void md5DigestForm();
    void passwordKnownAnswers_data();
    void passwordKnownAnswers();
    void passwordDigestRules();

    void settingsComplete();
    void settingsMissingFile();
    void settingsRefused_data();
    void settingsRefused();
    void settingsSocketServer();
    void settingsPasswordWithCommas_data();
    void settingsPasswordWithCommas();
    void settingsServerList_data();
    void settingsServerList();

    void mainDir();

private:
    QString writeIni(const QStringList& lines);
    // Lives as long as the test object and deletes the folder with everything in it at the end, so
    // files written by writeIni stay readable for the whole run.
    QTemporaryDir m_dir;
};

// --- value checks ---------------------------------------------------------------------------

void TestStandard::invalidWords_data()
{
    // The expected text lists the words found, joined with ", ", in the order and spelling of the
    // checker's own list and not of the input. In the last row the phrase comes first in the text,
    // yet newfault is expected first.
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("found");
    QTest::newRow("none") << "Plain Company Name" << "";
    QTest::newRow("empty") << "" << "";
    QTest::newRow("brackets and clear in list order") << "Clear<x>" << "<, >, clear";
    QTest::newRow("repeated word once") << "CLEARclear" << "clear";
    QTest::newRow("bar") << "a|b" << "|";
    QTest::newRow("case ignored, list spelling kept") << "ListNames" << "listnames";
    QTest::newRow("phrase and word") << "No Name Specified, newfault" << "newfault, no name specified";
}

void TestStandard::invalidWords()
{
    QFETCH(QString, text);
    QFETCH(QString, found);
    // An exact comparison, so the order of the words, the separator and the removal of duplicates
    // are all tested; an empty result means nothing was found.
    QCOMPARE(InvalidWords(text), found);
}

void TestStandard::toetsText_data()
{
    // The three flags each switch on one extra test on top of the minimum length. Several texts
    // appear with a flag on and again with it off, or differ in one character, so that a wrong
    // result points to one rule.
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("length");
    QTest::addColumn<bool>("onlyNumbers");
    QTest::addColumn<bool>("invalidWords");
    QTest::addColumn<bool>("deadSpace");
    QTest::addColumn<bool>("valid");
    QTest::newRow("short, no tests") << "ab" << 3 << false << false << false << false;
    QTest::newRow("long enough, no tests") << "abc" << 3 << false << false << false << true;
    // Three characters but six bytes in UTF-8. A length counted in bytes would also accept shorter
    // accented texts.
    QTest::newRow("length counts characters") << "äöü" << 3 << false << false << false << true;
    QTest::newRow("blank allowed without dead-space test") << "a c" << 3 << false << false << false << true;
    QTest::newRow("digits only") << "12345" << 3 << true << false << false << true;
    QTest::newRow("letter among digits") << "12a45" << 3 << true << false << false << false;
    QTest::newRow("short digits") << "12" << 3 << true << false << false << false;
    QTest::newRow("invalid words") << "Clear<x>" << 3 << false << true << false << false;
    // The same text as in the row before with the flag off: forbidden words must not matter unless
    // they are asked for.
    QTest::newRow("invalid words not tested") << "Clear<x>" << 3 << false << false << false << true;
    QTest::newRow("blank inside") << "john smith" << 3 << false << false << true << false;
    QTest::newRow("leading zero") << "0john" << 3 << false << false << true << false;
    // Only a zero at the start counts as dead space, so "john0" passes where "0john" does not.
    QTest::newRow("trailing zero") << "john0" << 3 << false << false << true << true;
    // With a minimum length of 0 the empty text gets as far as the dead-space test, which has no
    // first character to look at and must still accept it.
    QTest::newRow("empty does not begin with 0") << "" << 0 << false << false << true << true;
    QTest::newRow("every test passes") << "4711" << 3 << true << true << true << true;
}

void TestStandard::toetsText()
{
    QFETCH(QString, text);
    QFETCH(int, length);
    QFETCH(bool, onlyNumbers);
    QFETCH(bool, invalidWords);
    QFETCH(bool, deadSpace);
    QFETCH(bool, valid);
    QCOMPARE(ToetsText(text, length, onlyNumbers, invalidWords, deadSpace), valid);
}

void TestStandard::toetsTextMessage_data()
{
    // The part shared by most rows: lines are separated by a carriage return alone and each reason
    // starts with " -  ". The 3 in the text comes from the length that toetsTextMessage passes, so
    // the two must change together.
    const QString first = QStringLiteral("The value you supplied for Username is not valid.\r"
                                         " -  The value must contain at least 3 characters and"
                                         " not any leading zeros or spaces.");
    QTest::addColumn<QString>("label");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("onlyNumbers");
    QTest::addColumn<bool>("invalidWords");
    QTest::addColumn<QString>("message");
    QTest::newRow("too short") << "Username" << "ab" << false << false << first;
    // The invalid-word test is switched on here but finds nothing in "jo hn", so no line about
    // invalid words may be added.
    QTest::newRow("dead space, no invalid words") << "Username" << "jo hn" << false << true << first;
    QTest::newRow("invalid words")
        << "Username" << "Clear<x>" << false << true
        << first + "\r -  The value contains the following invalid words/characters: <, >, clear";
    QTest::newRow("digits only")
        << "Number" << "1" << true << false
        << "The value you supplied for Number is not valid.\r"
           " -  The value must contain at least 3 characters and not any leading zeros or spaces.\r"
           " -  The value must contain only numbers.";
    // "x|y" breaks both optional rules, which fixes the order of the extra lines: digits first,
    // invalid words second.
    QTest::newRow("digits line before invalid words")
        << "Username" << "x|y" << true << true
        << first + "\r -  The value must contain only numbers."
                   "\r -  The value contains the following invalid words/characters: |";
}

void TestStandard::toetsTextMessage()
{
    QFETCH(QString, label);
    QFETCH(QString, text);
    QFETCH(bool, onlyNumbers);
    QFETCH(bool, invalidWords);
    QFETCH(QString, message);
    QCOMPARE(ToetsTextMessage(label, text, 3, onlyNumbers, invalidWords), message);
    // The short message must equal the first line of the long one, which is the text before the
    // first carriage return. Rewording one without the other fails here.
    QCOMPARE(InvalidValueMessage(label), message.section(u'\r', 0, 0));
}

void TestStandard::toetsGetal_data()
{
    // Where a malformed or oversized number is expected to fail, both flags are true, so the
    // refusal can only come from the text itself. The rows for 0 and -5 change the flags to test
    // those two rules alone.
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("allowNul");
    QTest::addColumn<bool>("allowNegative");
    QTest::addColumn<bool>("valid");
    QTest::newRow("0 refused") << "0" << false << true << false;
    QTest::newRow("0 allowed") << "0" << true << false << true;
    QTest::newRow("-5 refused") << "-5" << true << false << false;
    QTest::newRow("-5 allowed") << "-5" << false << true << true;
    QTest::newRow("empty") << "" << true << true << false;
    QTest::newRow("12a") << "12a" << true << true << false;
    // The accepted range is that of a signed 32-bit integer, -2147483648 to 2147483647, with both
    // ends included and the next number on either side refused.
    QTest::newRow("largest") << "2147483647" << false << false << true;
    QTest::newRow("above largest") << "2147483648" << true << true << false;
    QTest::newRow("smallest") << "-2147483648" << true << true << true;
    QTest::newRow("below smallest") << "-2147483649" << true << true << false;
    // A plus sign and leading zeros are accepted, while blanks on either side and a decimal part,
    // even ".0", are not.
    QTest::newRow("plus sign") << "+7" << false << false << true;
    QTest::newRow("leading zeros") << "0012" << false << false << true;
    QTest::newRow("lone sign") << "-" << true << true << false;
    QTest::newRow("leading blank") << " 7" << true << true << false;
    QTest::newRow("trailing blank") << "7 " << true << true << false;
    QTest::newRow("decimal") << "7.0" << true << true << false;
}

void TestStandard::toetsGetal()
{
    QFETCH(QString, text);
    QFETCH(bool, allowNul);
    QFETCH(bool, allowNegative);
    QFETCH(bool, valid);
    QCOMPARE(ToetsGetal(text, allowNul, allowNegative), valid);
}

void TestStandard::toetsGeld_data()
{
    // An empty result means the text was refused; otherwise it is the amount in its shortest form,
    // so "0.00" gives "0" and "-12.30" gives "-12.3". That is why an allowed zero has to come back
    // as "0" and not as an empty text.
    QTest::addColumn<QLocale>("locale");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("allowNul");
    QTest::addColumn<bool>("allowNegative");
    QTest::addColumn<QString>("normal");

    // Digits after the second decimal are accepted only when they are zeros: "12.500" gives "12.5"
    // but "1.005" is refused. The cases with five and ten decimals matter because Money holds
    // four: 10.00001 would round to exactly 10, so a check made only on the rounded amount would
    // let it through.
    struct Case {
        const char* name;
        const char* text;
        bool allowNul;
        bool allowNegative;
        const char* normal;
    };
    // Journal lines check with AllowNul false, AllowNegative true and Max 900000000.
    const Case cases[] = {
        {"empty", "", false, true, ""},
        {"empty allowed as nul", "", true, true, "0"},
        {"zero", "0", false, true, ""},
        {"zero allowed", "0.00", true, true, "0"},
        {"trailing zero dropped", "-12.30", false, true, "-12.3"},
        {"whole decimals dropped", "-3.00", false, true, "-3"},
        {"at max", "900000000", false, true, "900000000"},
        {"at minus max", "-900000000", false, true, "-900000000"},
        {"above max", "900000000.01", false, true, ""},
        {"below minus max", "-900000000.01", false, true, ""},
        {"leading zero kept", "0.10", false, true, "0.1"},
        {"three decimals", "1.005", false, true, ""},
        {"fifth decimal", "10.00001", false, true, ""},
        {"fifth decimal that would round up", "1.00005", false, true, ""},
        {"tenth decimal", "2.0000000001", false, true, ""},
        {"zeros after the cents", "12.500", false, true, "12.5"},
        {"letters", "abc", false, true, ""},
        {"leading zeros", "0012", false, true, "12"},
        {"negative refused", "-5", false, false, ""},
        {"positive when negative refused", "5.5", false, false, "5.5"},
        {"grouping separator", "1,000.00", false, true, ""},
        {"no whole digits", ".5", false, true, "0.5"},
        {"lone separator", ".", false, true, ""},
        {"lone sign", "-", false, true, ""},
        {"plus sign", "+7", false, true, "7"},
        {"trailing blank", "12 ", false, true, ""},
    };
    // Each case runs under both locales, with the input and the expected text swapped in the same
    // way. The grouping case is "1,000.00" in the C run and "1.000,00" in the German one, and both
    // are refused.
    for (const QLocale& locale : testLocales) {
        for (const Case& c : cases) {
            QTest::addRow("%s: %s", qPrintable(localeTag(locale)), c.name)
                << locale << inLocale(QString::fromUtf8(c.text), locale) << c.allowNul
                << c.allowNegative << inLocale(QString::fromUtf8(c.normal), locale);
        }
    }
}

void TestStandard::toetsGeld()
{
    QFETCH(QLocale, locale);
    QFETCH(QString, text);
    QFETCH(bool, allowNul);
    QFETCH(bool, allowNegative);
    QFETCH(QString, normal);
    // The limit applies to both signs and is itself allowed: 900000000 and -900000000 pass, while
    // one cent further on either side is refused.
    QCOMPARE(ToetsGeld(text, allowNul, allowNegative, Money::fromWhole(900000000), locale), normal);
}

// --- money ----------------------------------------------------------------------------------

void TestStandard::moneyParse_data()
{
    // Units are ten-thousandths, so "1500" is 15000000 units and "-12.5" is -125000. The two text
    // columns differ: shown follows the locale and drops trailing zeros, decimalText has a '.' and
    // four decimals whatever the locale.
    QTest::addColumn<QLocale>("locale");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("parses");
    QTest::addColumn<qint64>("units");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<QString>("decimalText");

    struct Case {
        const char* text;
        bool parses;
        qint64 units;
        const char* shown;
        const char* decimalText;
    };
    // Extra decimals round half away from zero: -0.00005 becomes -1 unit and 0.00004999 becomes 0.
    // The range is that of a 64-bit integer, so the negative end reaches one unit further than the
    // positive one. It is checked after rounding: 922337203685477.58075 rounds to one unit past
    // the highest amount and is refused.
    const Case cases[] = {
        {"1500", true, 15000000, "1500", "1500.0000"},
        {"-12.5", true, -125000, "-12.5", "-12.5000"},
        {"0", true, 0, "0", "0.0000"},
        {"-0", true, 0, "0", "0.0000"},
        {"0.0001", true, 1, "0.0001", "0.0001"},
        {"-0.00005", true, -1, "-0.0001", "-0.0001"},
        {"0.00004999", true, 0, "0", "0.0000"},
        {"12.", true, 120000, "12", "12.0000"},
        {"922337203685477.5807", true, std::numeric_limits<qint64>::max(),
         "922337203685477.5807", "922337203685477.5807"},
        {"-922337203685477.5807", true, -std::numeric_limits<qint64>::max(),
         "-922337203685477.5807", "-922337203685477.5807"},
        {"-922337203685477.5808", true, std::numeric_limits<qint64>::min(),
         "-922337203685477.5808", "-922337203685477.5808"},
        {"922337203685477.5808", false, 0, "", ""},
        {"-922337203685477.5809", false, 0, "", ""},
        {"922337203685477.58075", false, 0, "", ""},
        {"-922337203685477.58085", false, 0, "", ""},
        {"10000000000000000", false, 0, "", ""},
        {"", false, 0, "", ""},
        {"1e3", false, 0, "", ""},
        {"1.2.3", false, 0, "", ""},
    };
    for (const QLocale& locale : testLocales) {
        for (const Case& c : cases) {
            // The swapped text also goes into the row name, since these cases have no names of
            // their own. decimalText is passed on without a swap because it must come out the same
            // in both runs.
            const QString text = inLocale(QString::fromUtf8(c.text), locale);
            QTest::addRow("%s: %s", qPrintable(localeTag(locale)), qPrintable(text))
                << locale << text << c.parses << c.units
                << inLocale(QString::fromUtf8(c.shown), locale) << QString::fromUtf8(c.decimalText);
        }
    }
}

void TestStandard::moneyParse()
{
    QFETCH(QLocale, locale);
    QFETCH(QString, text);
    QFETCH(bool, parses);
    QFETCH(qint64, units);
    QFETCH(QString, shown);
    QFETCH(QString, decimalText);

    const std::optional<Money> amount = Money::parse(text, locale);
    QCOMPARE(amount.has_value(), parses);
    // A refused text leaves no amount behind, and reading the empty optional below would be
    // undefined behaviour.
    if (!parses)
        return;
    QCOMPARE(amount->units(), units);
    QCOMPARE(amount->toText(locale), shown);
    QCOMPARE(amount->toDecimalText(), decimalText);
    // Both texts must read back to the very same amount, so writing and parsing an amount loses
    // nothing, even at the two ends of the range.
    QCOMPARE(Money::parse(shown, locale), amount);
    QCOMPARE(Money::fromDecimalText(decimalText), amount);
}

void TestStandard::moneyFromDecimalText_data()
{
    // No locale is involved here: only '.' separates the decimals, so "12,34" is refused whatever
    // language the system uses. For refused rows the units are a filler that is not compared.
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("parses");
    QTest::addColumn<qint64>("units");
    QTest::newRow("database text") << "12.3400" << true << qint64(123400);
    QTest::newRow("negative") << "-1234.5" << true << qint64(-12345000);
    QTest::newRow("whole") << "42" << true << qint64(420000);
    QTest::newRow("comma") << "12,34" << false << qint64(0);
    QTest::newRow("empty") << "" << false << qint64(0);
    QTest::newRow("blank") << " 1" << false << qint64(0);
}

void TestStandard::moneyFromDecimalText()
{
    QFETCH(QString, text);
    QFETCH(bool, parses);
    QFETCH(qint64, units);
    const std::optional<Money> amount = Money::fromDecimalText(text);
    QCOMPARE(amount.has_value(), parses);
    if (parses)
        QCOMPARE(amount->units(), units);
}

void TestStandard::moneyNormalForm_data()
{
    // decimals is the number of decimals the stored amount really uses, while the normal form is
    // rounded to cents. So 50 units are 0.005, with three decimals, and the normal form is "0.01".
    QTest::addColumn<qint64>("units");
    QTest::addColumn<int>("decimals");
    QTest::addColumn<QString>("normal");
    QTest::newRow("two decimals") << qint64(125000) << 1 << "12.5";
    QTest::newRow("half a cent rounds away") << qint64(50) << 3 << "0.01";
    QTest::newRow("negative half a cent") << qint64(-50) << 3 << "-0.01";
    // -49 units are -0.0049, which rounds to zero. The expected text is "0", without the minus
    // sign of the stored amount.
    QTest::newRow("below half a cent") << qint64(-49) << 4 << "0";
    QTest::newRow("whole") << qint64(-30000) << 0 << "-3";
    QTest::newRow("zero") << qint64(0) << 0 << "0";
}

void TestStandard::moneyNormalForm()
{
    QFETCH(qint64, units);
    QFETCH(int, decimals);
    QFETCH(QString, normal);
    const Money amount = Money::fromUnits(units);
    QCOMPARE(amount.decimals(), decimals);
    QCOMPARE(amount.toNormalForm(QLocale::c()), normal);
    // The same amount must differ between the locales only in its separator, so the German text is
    // derived from the C one and not listed in the table.
    QCOMPARE(amount.toNormalForm(QLocale(QLocale::German)), inLocale(normal, QLocale(QLocale::German)));
}

// Sums and differences at the ends of the range; one step beyond throws instead of wrapping
// round to the other end.
void TestStandard::moneyArithmetic_data()
{
    // For 'n' and 'w' the right side is not used and holds 0. Where the result does not fit, units
    // is 0 as well and is not compared.
    QTest::addColumn<qint64>("left");
    QTest::addColumn<char>("operation");   // + - n (negate the left) w (whole units of the left)
    QTest::addColumn<qint64>("right");
    QTest::addColumn<bool>("fits");
    QTest::addColumn<qint64>("units");
    constexpr qint64 max = std::numeric_limits<qint64>::max();
    constexpr qint64 min = std::numeric_limits<qint64>::min();
    QTest::newRow("sum up to the highest") << max - 5 << '+' << qint64(5) << true << max;
    QTest::newRow("sum past the highest") << max - 5 << '+' << qint64(6) << false << qint64(0);
    QTest::newRow("sum down to the lowest") << min + 5 << '+' << qint64(-5) << true << min;
    QTest::newRow("sum past the lowest") << min + 5 << '+' << qint64(-6) << false << qint64(0);
    QTest::newRow("difference past the highest") << max << '-' << qint64(-1) << false << qint64(0);
    // The lowest value is one unit further from zero than the highest, so -max - 1 still fits
    // exactly. For the same reason the lowest amount has no negated counterpart, which the row
    // "negated lowest" expects to throw.
    QTest::newRow("difference down to the lowest") << -max << '-' << qint64(1) << true << min;
    QTest::newRow("difference past the lowest") << min << '-' << qint64(1) << false << qint64(0);
    QTest::newRow("negated highest") << max << 'n' << qint64(0) << true << -max;
    QTest::newRow("negated lowest") << min << 'n' << qint64(0) << false << qint64(0);
    // 922337203685477 whole units times 10000 give 9223372036854770000, just under the 64-bit
    // limit of 9223372036854775807. One whole unit more gives 9223372036854780000 and no longer
    // fits.
    QTest::newRow("whole units at the top") << qint64(922337203685477) << 'w' << qint64(0) << true
                                            << qint64(9223372036854770000);
    QTest::newRow("whole units beyond") << qint64(922337203685478) << 'w' << qint64(0) << false << qint64(0);
}

void TestStandard::moneyArithmetic()
{
    QFETCH(qint64, left);
    QFETCH(char, operation);
    QFETCH(qint64, right);
    QFETCH(bool, fits);
    QFETCH(qint64, units);
    const Money a = Money::fromUnits(left);
    const Money b = Money::fromUnits(right);
    // Wrapped in a lambda so that the calculation runs inside the try block below and one call
    // serves all four operations.
    const auto result = [&] {
        switch (operation) {
        case '+': return a + b;
        case '-': return a - b;
        case 'n': return -a;
        // Stands for 'w', which takes left as a number of whole units and not as ten-thousandths.
        // An operation letter added to the table needs a case of its own, or it ends up here.
        default: return Money::fromWhole(left);
        }
    };
    try {
        const Money r = result();
        // Getting this far means nothing was thrown, so a row that should not fit fails here and
        // shows the amount it produced instead.
        QVERIFY2(fits, qPrintable(r.toDecimalText()));
        QCOMPARE(r.units(), units);
        // The compound operators are tested on a copy and must give the same units as the plain
        // ones, both in the value they return and in their limits.
        Money accumulated = a;
        if (operation == '+')
            QCOMPARE((accumulated += b).units(), units);
        if (operation == '-')
            QCOMPARE((accumulated -= b).units(), units);
    } catch (const MoneyOutOfRange& e) {
        // The other half of the check: an exception is right only for rows marked as not fitting.
        // The message is compared as a whole, including both ends of the range, so a new wording
        // or range has to be entered here too.
        QVERIFY2(!fits, e.what());
        QCOMPARE(QString::fromUtf8(e.what()),
                 QStringLiteral("The amount is outside the range of amounts the program can hold, "
                                "-922337203685477.5808 to 922337203685477.5807."));
        // A new copy, because the compound operators must also throw by themselves and not only
        // through the plain operators that led here. For 'n' and 'w' neither branch runs and the
        // last comparison holds trivially.
        Money accumulated = a;
        if (operation == '+')
            QVERIFY_THROWS_EXCEPTION(MoneyOutOfRange, accumulated += b);
        if (operation == '-')
            QVERIFY_THROWS_EXCEPTION(MoneyOutOfRange, accumulated -= b);
        QCOMPARE(accumulated, a);   // a failed addition leaves the total as it was
    }
}

// --- dates ----------------------------------------------------------------------------------

void TestStandard::dateTexts_data()
{
    QTest::addColumn<QDate>("date");
    QTest::addColumn<QString>("screen");
    QTest::addColumn<QString>("sql");
    QTest::newRow("single-digit day and month") << QDate(2021, 3, 5) << "05/03/2021" << "2021-03-05";
    QTest::newRow("two-digit day and month") << QDate(2021, 12, 25) << "25/12/2021" << "2021-12-25";
    // The year 21 is written with two digits, without padding, in both forms. Reading "05/03/21"
    // back must give the year 21 again and not 2021.
    QTest::newRow("short year") << QDate(21, 3, 5) << "05/03/21" << "21-03-05";
}

void TestStandard::dateTexts()
{
    QFETCH(QDate, date);
    QFETCH(QString, screen);
    QFETCH(QString, sql);
    QCOMPARE(DateToMyString(date), screen);
    QCOMPARE(DateToMySQLDate(date), sql);
    // The screen form must lead back to the same date; the SQL form is only written here, not
    // read.
    QCOMPARE(MyStringToDate(screen), date);
}

void TestStandard::testMyDate_data()
{
    // This check is strict: exactly ten characters, a slash in both places and a date that exists
    // in the calendar. 29/02 passes for 2024 and fails for 2023.
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("valid");
    QTest::newRow("valid") << "05/03/2021" << true;
    QTest::newRow("leap day") << "29/02/2024" << true;
    QTest::newRow("nine characters") << "5/03/2021" << false;
    QTest::newRow("eleven characters") << "05/03/20211" << false;
    // MyStringToDate accepts this same text, and "05/03/20211" as well. A text refused here can
    // therefore still convert, so neither function can stand in for the other.
    QTest::newRow("wrong separators") << "05-03-2021" << false;
    QTest::newRow("one wrong separator") << "05/03-2021" << false;
    QTest::newRow("no such day") << "31/02/2021" << false;
    QTest::newRow("no leap day") << "29/02/2023" << false;
    QTest::newRow("month 13") << "05/13/2021" << false;
    QTest::newRow("day 0") << "00/03/2021" << false;
    QTest::newRow("empty") << "" << false;
}

void TestStandard::testMyDate()
{
    QFETCH(QString, text);
    QFETCH(bool, valid);
    QCOMPARE(TestMyDate(text), valid);
}

void TestStandard::myStringToDate_data()
{
    // Day, month and year are expected from fixed positions: two characters, one skipped, two
    // characters, one skipped, then up to four for the year. "25x12y2021" therefore gives 25
    // December 2021, and the last digit of "05/03/20211" is ignored.
    QTest::addColumn<QString>("text");
    QTest::addColumn<QDate>("date");
    QTest::newRow("screen form") << "05/03/2021" << QDate(2021, 3, 5);
    QTest::newRow("separators not looked at") << "05-03-2021" << QDate(2021, 3, 5);
    QTest::newRow("any separators") << "25x12y2021" << QDate(2021, 12, 25);
    QTest::newRow("two-digit year") << "05/03/21" << QDate(21, 3, 5);
    QTest::newRow("year read from four characters") << "05/03/20211" << QDate(2021, 3, 5);
    QTest::newRow("last year") << "31/12/9999" << QDate(9999, 12, 31);
}

void TestStandard::myStringToDate()
{
    QFETCH(QString, text);
    QFETCH(QDate, date);
    QCOMPARE(MyStringToDate(text), date);
}

void TestStandard::myStringToDateRefuses_data()
{
    // "05/03/-100" has four characters in the year's place that would convert to a number, so a
    // test for digits or length alone is not enough. QDate has no year 0, and "31/02/2021" has
    // valid numbers but no such day.
    QTest::addColumn<QString>("text");
    QTest::newRow("garbage") << "garbage";
    QTest::newRow("empty") << "";
    QTest::newRow("no year") << "05/03/";
    QTest::newRow("no such day") << "31/02/2021";
    QTest::newRow("year 0") << "05/03/0000";
    QTest::newRow("negative year") << "05/03/-100";
    QTest::newRow("letters in the day") << "0a/03/2021";
}

void TestStandard::myStringToDateRefuses()
{
    QFETCH(QString, text);
    // Failure must arrive as this exception. An invalid QDate handed back to the caller would fail
    // the test.
    QVERIFY_THROWS_EXCEPTION(DateConversionError, MyStringToDate(text));
}

// --- password digest ------------------------------------------------------------------------

void TestStandard::md5KnownAnswers_data()
{
    // Expected digests computed once with python3: hashlib.md5(b"...").hexdigest(), the
    // bytes being the text with every character above 127 replaced by "?".
    QTest::addColumn<QString>("text");
    // The texts are hashed as single bytes, not as UTF-8. "p?" and the row with the accented
    // letter therefore share one digest, on purpose.
    QTest::addColumn<QString>("digest");
    QTest::newRow("empty") << "" << "d41d8cd98f00b204e9800998ecf8427e";
    QTest::newRow("a") << "a" << "0cc175b9c0f1b6a831c399e269772661";
    QTest::newRow("abc") << "abc" << "900150983cd24fb0d6963f7d28e17f72";
    QTest::newRow("Abc") << "Abc" << "35593b7ce5020eae3ca68fd5b6f3e031";
    QTest::newRow("message digest") << "message digest" << "f96b697d7cb7938d525a2f31aaf161d0";
    QTest::newRow("question mark") << "p?" << "638f65b68f881d9a04f0d31edb1ee630";
    QTest::newRow("accented letter is a question mark") << "pä" << "638f65b68f881d9a04f0d31edb1ee630";
    QTest::newRow("two code units, two question marks")
        << QStringLiteral("x\U0001F600") << "3d7a2aa34e9ffcad1b710871e496b48c";
}

void TestStandard::md5KnownAnswers()
{
    QFETCH(QString, text);
    QFETCH(QString, digest);
    QCOMPARE(MD5(text), digest);
}

void TestStandard::md5DigestForm_data()
{
    // Only the shape of the digest is tested here, 32 lowercase hexadecimal digits, for the plain
    // and the password digest alike. Upper case or a lost leading zero would fail.
    QTest::addColumn<QString>("text");
    QTest::newRow("empty") << "";
    QTest::newRow("ascii") << "Hello, World";
    QTest::newRow("accents") << "çàéüß";
    // MD5 works through 64-byte blocks, so a thousand characters take many of them, where the
    // other texts fit into one.
    QTest::newRow("long") << QString(1000, u'z');
}

void TestStandard::md5DigestForm()
{
    QFETCH(QString, text);
    static const QRegularExpression lowerHex(QStringLiteral("^[0-9a-f]{32}$"));
    QVERIFY(lowerHex.match(MD5(text)).hasMatch());
    QVERIFY(lowerHex.match(wp_hash_password(text, testCores)).hasMatch());
}

void TestStandard::passwordKnownAnswers_data()
{
    // Expected digests computed once with python3 (hashlib.md5 over the six steps with the
    // peppers "abcd1234@@", "@@abcd1234" and "@@abcd efghij123@@"); "secret1" was also checked
    // with the same chain through printf | md5sum in the shell.
    QTest::addColumn<QString>("password");
    QTest::addColumn<QString>("digest");
    QTest::newRow("secret1") << "secret1" << "83d2fc334501ba73d09c7ae8ff882f7b";
    QTest::newRow("Passw0rd") << "Passw0rd" << "3febafdfa9b319ca114d0e253e615e97";
    // An empty password is still mixed with the peppers, so its digest differs from the MD5 of the
    // empty text in the table above.
    QTest::newRow("empty") << "" << "3e19529bf70da2a581ce61140b77245a";
}

void TestStandard::passwordKnownAnswers()
{
    QFETCH(QString, password);
    QFETCH(QString, digest);
    QCOMPARE(wp_hash_password(password, testCores), digest);
}

void TestStandard::passwordDigestRules()
{
    const QString digest = wp_hash_password(QStringLiteral("secret1"), testCores);
    // The peppers must have an effect, so the result may not equal the plain MD5, and the case of
    // the letters must count.
    QVERIFY(digest != MD5(QStringLiteral("secret1")));
    QVERIFY(digest != wp_hash_password(QStringLiteral("Secret1"), testCores));

    // The replacement of characters above 127 by "?" holds for passwords too, so "café", "caf?"
    // and "cafà" all give one digest. Hashing UTF-8 bytes instead would make them differ and fail
    // here.
    QCOMPARE(wp_hash_password(QStringLiteral("caf\u00e9"), testCores),
             wp_hash_password(QStringLiteral("caf?"), testCores));
    QCOMPARE(wp_hash_password(QStringLiteral("caf\u00e9"), testCores),
             wp_hash_password(QStringLiteral("caf\u00e0"), testCores));

    // The short core feeds the first two peppers and the long core the third.
    const PepperCores otherShort{QStringLiteral("abcd1235"), testCores.longCore};
    // Each variant changes only the last character of one core and keeps the other, so an
    // unchanged digest would show that this core is not used.
    const PepperCores otherLong{testCores.shortCore, QStringLiteral("abcd efghij124")};
    QVERIFY(wp_hash_password(QStringLiteral("secret1"), otherShort) != digest);
    QVERIFY(wp_hash_password(QStringLiteral("secret1"), otherLong) != digest);
}

// --- settings -------------------------------------------------------------------------------

QString TestStandard::writeIni(const QStringList& lines)
{
    // Numbers the files settings1.ini, settings2.ini and so on across all tests, so a row gets a
    // path of its own and does not overwrite the file of an earlier one.
    static int count = 0;
    const QString path = m_dir.filePath(QStringLiteral("settings%1.ini").arg(++count));
    QFile file(path);
    // The QVERIFY macros leave the function with a plain return, which does not work in one that
    // returns a string. Without its file the calling test would have no meaning, so the whole run
    // stops.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Text))
        qFatal("cannot write %s", qPrintable(path));
    // The file is closed when the local object goes out of scope on return, so the content is
    // written out before the caller opens the path.
    file.write(lines.join(u'\n').toUtf8() + '\n');
    return path;
}

void TestStandard::settingsComplete()
{
    // Proves that the unchanged lines are accepted. The refusal tests depend on this: only then
    // can an error be put down to the one line they change.
    const Settings settings(writeIni(completeIni));
    const db::ServerSettings server = settings.database();
    QCOMPARE(server.server, "db.example.com");
    // 3307 is not MySQL's usual port 3306, so a reader that ignored the setting and used the
    // default would fail here.
    QCOMPARE(server.port, 3307u);
    QCOMPARE(server.database, "orvane");
    QCOMPARE(server.userName, "bookkeeper");
    QCOMPARE(server.password, "Pw-Secret-77");
    QCOMPARE(server.tlsMode, "verify");
    QCOMPARE(server.tlsCaFile, "/etc/orvane/ca.pem");

    const PepperCores cores = settings.pepperCores();
    QCOMPARE(cores.shortCore, "wxyz9876");
    QCOMPARE(cores.longCore, "wxyz abcdef321");
    QCOMPARE(settings.helpSiteBaseAddress(), "https://help.example.com");
    QCOMPARE(settings.bibleSiteBaseAddress(), "https://verses.example.com");
    QCOMPARE(settings.downloadBaseAddress(), "https://files.example.com");
    QCOMPARE(settings.publisherPublicKey(), "publisher.pem");
}

void TestStandard::settingsMissingFile()
{
    // No file is created under this name, and writeIni's names cannot clash with it because they
    // start with "settings".
    const QString path = m_dir.filePath(QStringLiteral("absent.ini"));
    try {
        // Construction and reading both happen inside the try block, so the test does not fix
        // which of the two reports the missing file.
        Settings(path).database();
        QFAIL("a missing settings file was not reported");
    } catch (const SettingsError& error) {
        // The message has to show the path as the user's system spells it, with backslashes on
        // Windows, hence the conversion before the search.
        QVERIFY2(error.message().contains(QDir::toNativeSeparators(path)), qPrintable(error.message()));
        QVERIFY2(error.message().contains(QLatin1String("could not be found")), qPrintable(error.message()));
    }
}

void TestStandard::settingsRefused_data()
{
    QTest::addColumn<QStringList>("lines");
    QTest::addColumn<QString>("read");
    QTest::addColumn<QString>("named");
    // Builds a row from completeIni with one key changed. read says which group of settings the
    // test asks for, and named is the section and key that the message must contain.
    const auto row = [](const char* name, const QString& key, const std::optional<QString>& value,
                        const char* read, const char* named) {
        QTest::newRow(name) << withValue(completeIni, key, value) << read << named;
    };
    row("no server", "Server", std::nullopt, "database", "[Database] Server");
    // QString() writes "Server=" with nothing after it, where std::nullopt in the row above drops
    // the line. Both must lead to the same complaint.
    row("empty server", "Server", QString(), "database", "[Database] Server");
    row("no port", "Port", std::nullopt, "database", "[Database] Port");
    // Valid ports run from 1 to 65535, so this row and the next sit just outside the two ends.
    row("port 0", "Port", "0", "database", "[Database] Port");
    row("port 65536", "Port", "65536", "database", "[Database] Port");
    row("port not a number", "Port", "db", "database", "[Database] Port");
    row("empty server in a list", "Server", "\"db1,,db2\"", "database", "[Database] Server");
    // Port is still a valid 3307 in these rows. A bad port behind a host must be reported against
    // Server and not quietly replaced by the general one.
    row("port 0 after a host", "Server", "\"db1,db2:0\"", "database", "[Database] Server");
    row("port after a host not a number", "Server", "db1:x", "database", "[Database] Server");
    row("port after a host too large", "Server", "db1:65536", "database", "[Database] Server");
    row("unclosed bracket", "Server", "[fd00::1:3306", "database", "[Database] Server");
    row("no database", "Database", std::nullopt, "database", "[Database] Database");
    row("no user name", "User_Name", std::nullopt, "database", "[Database] User_Name");
    row("no password", "Password", std::nullopt, "database", "[Database] Password");
    row("no TLS mode", "TlsMode", std::nullopt, "database", "[Database] TlsMode");
    row("unknown TLS mode", "TlsMode", "on", "database", "[Database] TlsMode");
    row("TLS mode in capitals", "TlsMode", "VERIFY", "database", "[Database] TlsMode");
    // TlsMode is still "verify" here, and that mode is what makes the CA file compulsory.
    row("verify without CA file", "TlsCaFile", std::nullopt, "database", "[Database] TlsCaFile");
    row("no short core", "ShortPepperCore", std::nullopt, "pepperCores", "[Digest] ShortPepperCore");
    row("no long core", "LongPepperCore", std::nullopt, "pepperCores", "[Digest] LongPepperCore");
    row("no help site", "HelpSiteBaseAddress", std::nullopt, "helpSiteBaseAddress",
        "[Web] HelpSiteBaseAddress");
    row("no download address", "DownloadBaseAddress", std::nullopt, "downloadBaseAddress",
        "[Updater] DownloadBaseAddress");
}

void TestStandard::settingsRefused()
{
    QFETCH(QStringList, lines);
    QFETCH(QString, read);
    QFETCH(QString, named);
    const QString path = writeIni(lines);
    // Constructed outside the try block, so opening a file with a faulty value must not throw. The
    // fault is expected only when the setting concerned is read.
    const Settings settings(path);
    // The last branch takes every other value of read. A new name in the table needs its own
    // branch here, or downloadBaseAddress is called in its place.
    try {
        if (read == QLatin1String("database"))
            settings.database();
        else if (read == QLatin1String("pepperCores"))
            settings.pepperCores();
        else if (read == QLatin1String("helpSiteBaseAddress"))
            settings.helpSiteBaseAddress();
        else
            settings.downloadBaseAddress();
        QFAIL("the faulty setting was accepted");
    } catch (const SettingsError& error) {
        const QString message = error.message();
        QVERIFY2(message.contains(named), qPrintable(message));
        QVERIFY2(message.contains(QDir::toNativeSeparators(path)), qPrintable(message));
        // Code that catches a plain std::exception must see the same text as code that knows
        // SettingsError.
        QCOMPARE(QString::fromStdString(error.what()), message);
        // The message may name the key but must not quote the password or a pepper core, whichever
        // setting is at fault.
        for (const QString& secret : secretValues)
            QVERIFY2(!message.contains(secret), qPrintable(message));
    }
}

void TestStandard::settingsSocketServer()
{
    // A path in Server means a local socket, for which neither a port nor TLS keys are needed. All
    // three are taken out to show that their absence is accepted.
    QStringList lines = withValue(completeIni, QStringLiteral("Server"), QStringLiteral("/run/mysqld/mysqld.sock"));
    for (const char* key : {"Port", "TlsMode", "TlsCaFile"})
        lines = withValue(lines, QString::fromLatin1(key), std::nullopt);
    // An empty password is a valid value as long as the key is there; settingsRefused covers the
    // missing key.
    lines = withValue(lines, QStringLiteral("Password"), QStringLiteral(""));
    const db::ServerSettings server = Settings(writeIni(lines)).database();
    QCOMPARE(server.server, "/run/mysqld/mysqld.sock");
    QCOMPARE(server.password, "");
    // Without a TlsMode line a socket server gets "off", where the same omission for a TCP server
    // is an error.
    QCOMPARE(server.tlsMode, "off");
    QCOMPARE(server.database, "orvane");
}

void TestStandard::settingsPasswordWithCommas_data()
{
    // In Qt's INI format an unquoted comma splits a value into a list and a semicolon starts a
    // comment. The first row expects the pieces to be joined again without loss, the second that
    // quotes protect both characters and the blank.
    QTest::addColumn<QString>("written");
    QTest::addColumn<QString>("password");
    QTest::newRow("commas") << "se,cr,et" << "se,cr,et";
    QTest::newRow("quoted blanks, comma and semicolon") << "\"a, b;c\"" << "a, b;c";
}

void TestStandard::settingsPasswordWithCommas()
{
    QFETCH(QString, written);
    QFETCH(QString, password);
    const Settings settings(writeIni(withValue(completeIni, QStringLiteral("Password"), written)));
    QCOMPARE(settings.database().password, password);
}

// Several servers in Server, each perhaps with its own port: the servers the connection tries,
// in order, as "host:port" (a socket by its path); Port and the TLS keys are needed only when
// some server needs them.
void TestStandard::settingsServerList_data()
{
    QTest::addColumn<QString>("written");
    QTest::addColumn<QStringList>("removed");
    QTest::addColumn<QStringList>("servers");
    QTest::addColumn<QString>("tlsMode");
    QTest::newRow("one host") << "db.example.com" << QStringList{} << QStringList{"db.example.com:3307"} << "verify";
    // Port is removed here, which is allowed because the only server brings its own.
    QTest::newRow("one host with its port") << "db.example.com:3310" << QStringList{"Port"}
                                            << QStringList{"db.example.com:3310"} << "verify";
    // Blanks around the commas are dropped, and the hosts without a port of their own take 3307
    // from Port while the second keeps 3310.
    QTest::newRow("three, quoted, blanks around commas")
        << "\"db1.example.com, db2.example.com:3310 ,db3.example.com\"" << QStringList{}
        << QStringList{"db1.example.com:3307", "db2.example.com:3310", "db3.example.com:3307"} << "verify";
    QTest::newRow("unquoted commas") << "db1,db2" << QStringList{} << QStringList{"db1:3307", "db2:3307"} << "verify";
    QTest::newRow("every port given") << "\"10.0.0.1:3306,10.0.0.2:3316\"" << QStringList{"Port"}
                                      << QStringList{"10.0.0.1:3306", "10.0.0.2:3316"} << "verify";
    // An IPv6 address is full of colons, so a port can only follow closing brackets. The bare
    // fd00::2 is taken whole, gets the general port and is shown with brackets.
    QTest::newRow("IPv6") << "\"[fd00::1]:3308,fd00::2\"" << QStringList{}
                          << QStringList{"[fd00::1]:3308", "[fd00::2]:3307"} << "verify";
    // One TCP server in the list is enough to make Port and the TLS keys necessary again, so
    // nothing is removed and the mode stays "verify".
    QTest::newRow("a socket first") << "\"/run/mysqld/mysqld.sock,db2\"" << QStringList{}
                                    << QStringList{"/run/mysqld/mysqld.sock", "db2:3307"} << "verify";
    QTest::newRow("two sockets") << "\"/run/a.sock,/run/b.sock\"" << QStringList{"Port", "TlsMode", "TlsCaFile"}
                                 << QStringList{"/run/a.sock", "/run/b.sock"} << "off";
}

void TestStandard::settingsServerList()
{
    QFETCH(QString, written);
    QFETCH(QStringList, removed);
    QFETCH(QStringList, servers);
    QFETCH(QString, tlsMode);
    QStringList lines = withValue(completeIni, QStringLiteral("Server"), written);
    for (const QString& key : removed)
        lines = withValue(lines, key, std::nullopt);
    const db::ServerSettings server = Settings(writeIni(lines)).database();
    // Settings hands over the Server text in one piece with the general port beside it; this call
    // splits it and fills in the missing ports. The test thus covers both steps together.
    const std::optional<QList<db::ServerAddress>> addresses = db::serverAddresses(server.server, server.port);
    // Has to come before the loop, which would otherwise read an empty optional if the text could
    // not be split.
    QVERIFY(addresses);
    QStringList described;
    for (const db::ServerAddress& address : *addresses)
        described << db::describe(address);
    // Compares the order as well, since it decides which server is tried first.
    QCOMPARE(described, servers);
    QCOMPARE(server.tlsMode, tlsMode);
}

// --- program folder -------------------------------------------------------------------------

void TestStandard::mainDir()
{
    // The build's path as the test's own system spells it: on Windows the drive comes first.
    const QString folder =
        QDir::toNativeSeparators(QFileInfo(QStringLiteral(TEST_BINARY_DIR)).absoluteFilePath());
    // Without the flag the folder has no separator at the end, with it exactly one, so a file name
    // can be appended directly. The test only passes when its program runs from the build folder
    // given by TEST_BINARY_DIR.
    QCOMPARE(MainDir(false), folder);
    QCOMPARE(MainDir(true), folder + QDir::separator());
    // Only the path is compared, so the result does not depend on what such a file contains.
    QCOMPARE(Settings::fromProgramFolder().path(), MainDir(true) + QStringLiteral("Orvane Accounting.ini"));
}

// Creates main with a QCoreApplication and no GUI, so the tests also run without a display. The
// .moc file has to be included below because the class with Q_OBJECT is defined in a source file
// and not in a header.
QTEST_GUILESS_MAIN(TestStandard)

#include "tst_standard.moc"
