// end-to-end-books FOLDER LOGIN PASSWORD PUBLIC-KEY-FILE: the books the Windows end-to-end case
// logs into. Makes a fresh database on the test server with one user, and writes the settings
// file that reaches it into FOLDER, with the updater's keys as an installation has them.

#include "tests/orvane/SampleData.h"
#include "tests/support/TestDatabase.h"

#include <QCoreApplication>
#include <QFile>
#include <QSettings>

#include <cstdio>
#include <exception>

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() != 5) {
        std::fputs("usage: end-to-end-books FOLDER LOGIN PASSWORD PUBLIC-KEY-FILE\n", stderr);
        return 2;
    }
    try {
        QFile keyFile(args[4]);
        if (!keyFile.open(QIODevice::ReadOnly))
            throw std::runtime_error("cannot read " + args[4].toStdString());
        const QString publicKey = QString::fromLatin1(keyFile.readAll()).trimmed();

        const db::ServerSettings books = testsupport::freshDatabase(QStringLiteral("orvane_end_to_end"));
        sample::addUser(*testsupport::connect(books), args[2], args[2] + QStringLiteral("@example.test"), args[3]);

        QSettings ini(testsupport::writeSettingsFile(args[1], books), QSettings::IniFormat);
        // Nothing is published: the updater finds no file to fetch and never reaches this address.
        ini.setValue(QStringLiteral("Updater/DownloadBaseAddress"), QStringLiteral("http://127.0.0.1:9/online/"));
        ini.setValue(QStringLiteral("Updater/PublisherPublicKey"), publicKey);
        ini.sync();
        return ini.status() == QSettings::NoError ? 0 : 1;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "end-to-end-books: %s\n", e.what());
        return 1;
    }
}
