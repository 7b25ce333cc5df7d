// The example settings file that the program folder ships with: once its empty values are
// filled in, both programs read every setting they need from it; it holds no secret and says
// what each key is.

#include "shared/Settings.h"

#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

namespace {

const QString ExamplePath = QStringLiteral(ORVANE_SOURCE_DIR "/packaging/Orvane Accounting.ini.example");

struct Key {
    QString section;
    QString key;
    QString fillIn;   // what the installer writes in; empty: the example's own value is kept
    QString read;     // what the programs then read
};

// Every key the programs read. The ones with a fill-in must be empty in the example: the
// secrets and what only the installation knows.
const QList<Key> Keys = {
    {"Database", "Server", "db.example.test", "db.example.test"},
    {"Database", "Port", "", "3306"},
    {"Database", "Database", "", "orvane"},
    {"Database", "User_Name", "bookkeeper", "bookkeeper"},
    {"Database", "Password", "\"s3cret;pw\"", "s3cret;pw"},
    {"Database", "TlsMode", "", "verify"},
    {"Database", "TlsCaFile", "", "/etc/ssl/certs/ca-certificates.crt"},
    {"Database", "ReadTimeout", "", "60"},
    {"Database", "LockWaitTimeout", "", "10"},
    {"Digest", "ShortPepperCore", "\"wxyz9876\"", "wxyz9876"},
    {"Digest", "LongPepperCore", "\"wxyz abcdef321\"", "wxyz abcdef321"},
    {"Web", "HelpSiteBaseAddress", "https://help.example.test", "https://help.example.test"},
    {"Web", "BibleSiteBaseAddress", "https://bible.example.test", "https://bible.example.test"},
    {"Updater", "DownloadBaseAddress", "https://dl.example.test/online/", "https://dl.example.test/online/"},
    {"Updater", "PublisherPublicKey", "UHVibGlzaGVy", "UHVibGlzaGVy"},
};

QStringList exampleLines()
{
    QFile file(ExamplePath);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return {};
    return QString::fromUtf8(file.readAll()).split(u'\n');
}

} // namespace

class tst_settings_example : public QObject {
    Q_OBJECT

private slots:
    void filledInExampleGivesEverySetting();
    void everyKeyIsExplained();
};

// Filling in exactly the empty lines of the example is all an installer has to do: each one is
// there once and empty, and every accessor of both programs then reads its value.
void tst_settings_example::filledInExampleGivesEverySetting()
{
    QStringList lines = exampleLines();
    QVERIFY2(!lines.isEmpty(), qPrintable(ExamplePath));
    for (const Key& k : Keys) {
        if (k.fillIn.isEmpty())
            continue;
        const qsizetype found = lines.count(k.key + u'=');
        QVERIFY2(found == 1, qPrintable(QStringLiteral("%1= empty once, found %2").arg(k.key).arg(found)));
        lines[lines.indexOf(k.key + u'=')] = k.key + u'=' + k.fillIn;
    }
    const QTemporaryDir folder;
    const QString path = folder.filePath(Settings::fileName());
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Text));
    file.write(lines.join(u'\n').toUtf8());
    file.close();

    const Settings settings(path);
    try {
        const db::ServerSettings database = settings.database();
        const PepperCores cores = settings.pepperCores();
        const QMap<QString, QString> read = {
            {"Server", database.server},
            {"Port", QString::number(database.port)},
            {"Database", database.database},
            {"User_Name", database.userName},
            {"Password", database.password},
            {"TlsMode", database.tlsMode},
            {"TlsCaFile", database.tlsCaFile},
            {"ReadTimeout", QString::number(database.readTimeout)},
            {"LockWaitTimeout", QString::number(database.lockWaitTimeout)},
            {"ShortPepperCore", cores.shortCore},
            {"LongPepperCore", cores.longCore},
            {"HelpSiteBaseAddress", settings.helpSiteBaseAddress()},
            {"BibleSiteBaseAddress", settings.bibleSiteBaseAddress()},
            {"DownloadBaseAddress", settings.downloadBaseAddress()},
            {"PublisherPublicKey", settings.publisherPublicKey()},
        };
        for (const Key& k : Keys)
            QCOMPARE(read.value(k.key), k.read);
    } catch (const SettingsError& e) {
        QFAIL(qPrintable(e.message()));
    }
}

// Each key sits in its section under a comment that says what it is, and the file has no key
// the programs do not read.
void tst_settings_example::everyKeyIsExplained()
{
    const QStringList lines = exampleLines();
    QVERIFY2(!lines.isEmpty(), qPrintable(ExamplePath));
    const QRegularExpression sectionLine(QStringLiteral("^\\[(\\w+)\\]$"));
    const QRegularExpression keyLine(QStringLiteral("^(\\w+)="));
    QString section;
    QStringList keys;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        if (const auto m = sectionLine.match(lines[i]); m.hasMatch())
            section = m.captured(1);
        const auto m = keyLine.match(lines[i]);
        if (!m.hasMatch())
            continue;
        keys << section + u'/' + m.captured(1);
        QVERIFY2(i > 0 && lines[i - 1].startsWith(u';'),
                 qPrintable(QStringLiteral("no comment above %1").arg(lines[i])));
    }
    QStringList expected;
    for (const Key& k : Keys)
        expected << k.section + u'/' + k.key;
    keys.sort();
    expected.sort();
    QCOMPARE(keys, expected);
}

QTEST_GUILESS_MAIN(tst_settings_example)
#include "tst_settings_example.moc"
