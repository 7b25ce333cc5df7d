// One user of the program in a process of its own, for the reliability suite: it starts the real
// main window on a settings file, logs in and saves through a register's dialog as a person
// would (RegisterDriver). Several of these started at once share one database the way several
// desktops do.
//
//   rel_saver INI USER COMPANY BARRIER PARTIES AT ACTION VALUES...
//
// USER is the id to log in as; 0 logs in through the login dialog with REL_LOGIN and
// REL_PASSWORD from the environment. COMPANY is the company to select in the filter bar (0:
// leave the filter bar's choice). When PARTIES is above 0, the AT-th database request after OK
// is held until PARTIES processes have reached that point; each marks its arrival with a file
// in the folder BARRIER. ACTION and VALUES are those of RegisterDriver, or "none", or
// "journalmix SEED COUNT TAG ACCOUNTS": the COUNT entries journalMix makes of the seed, on the
// comma-separated account numbers, one after another.
//
// It prints one line per event, tab-separated: "started", "barrier", "message<TAB>text" for
// every message box, "requests<TAB>n" after OK, "entry<TAB>n" as a mixed entry is begun, and
// "done". Exit code 0 when the window could be driven, 2 when the program did not start, 3 on
// wrong arguments.

#include "JournalMix.h"
#include "RegisterDriver.h"

#include "orvane/main/Startup.h"
#include "platform/ui/ComboId.h"
#include "shared/AppTitle.h"
#include "shared/Settings.h"
#include "shared/gui/Boodskap.h"
#include "shared/gui/RunHandler.h"

#include <QApplication>
#include <QComboBox>
#include <QDeadlineTimer>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QThread>

#include <cstdio>

namespace {

void say(const QString& line)
{
    QString flat = line;
    flat.replace(QLatin1Char('\r'), QLatin1String("\\r")).replace(QLatin1Char('\n'), QLatin1String("\\n"));
    std::fputs(flat.toUtf8().constData(), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

// Marks this process's arrival and waits until `parties` have arrived; a party that never comes
// releases the others after a minute.
void arrive(const QString& folder, int parties)
{
    QFile mark(folder + QLatin1Char('/') + QString::number(QCoreApplication::applicationPid()));
    mark.open(QIODevice::WriteOnly);
    mark.close();
    say(QStringLiteral("barrier"));
    const QDeadlineTimer deadline(60000);
    while (!deadline.hasExpired() && QDir(folder).entryList(QDir::Files).size() < parties)
        QThread::usleep(500);
}

} // namespace

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(AppTitle);
    const QStringList args = app.arguments().mid(1);
    if (args.size() < 7)
        return 3;
    const QString ini = args[0];
    const int userId = args[1].toInt();
    const int companyId = args[2].toInt();
    const QString barrier = args[3];
    const int parties = args[4].toInt();
    const int at = args[5].toInt();
    const QString action = args[6];
    const QStringList values = args.mid(7);

    // Start-up reports through the message box too.
    setMessageResponder([](const QString&, const QString& text, bool) {
        say(QStringLiteral("message\t") + text);
        return true;
    });
    std::unique_ptr<TfrmMain> window;
    try {
        const Settings settings(ini);
        window = StartUp(settings);
        if (!window)
            return 2;
        window->show();
        say(QStringLiteral("started"));

        RegisterDriver driver(*window);
        driver.onMessage = [](const QString& text) { say(QStringLiteral("message\t") + text); };
        driver.onRequest = [&](int request) {
            if (parties > 0 && request == at)
                arrive(barrier, parties);
        };
        driver.afterOk = [&](QDialog&, QPushButton*) { say(QStringLiteral("requests\t%1").arg(driver.requests)); };

        if (userId > 0) {
            RunHandler([&] { window->Login(userId); });
        } else {
            const QString login = qEnvironmentVariable("REL_LOGIN");
            driver.run(QStringLiteral("login"), {login, qEnvironmentVariable("REL_PASSWORD")});
        }
        if (companyId > 0)
            selectComboId(window->cbCompany, companyId);
        if (companyId > 0)
            window->RefreshFilters();
        if (action == QLatin1String("journalmix")) {
            // One entry after another, as a user enters them; the filter bar is refreshed after
            // each, as after every dialog.
            if (values.size() != 4)
                return 3;
            const QList<MixedEntry> entries = journalMix(values[0].toUInt(), values[1].toInt(), values[2],
                                                         values[3].split(QLatin1Char(',')));
            for (qsizetype i = 0; i < entries.size(); ++i) {
                say(QStringLiteral("entry\t%1").arg(i + 1));
                driver.run(QStringLiteral("journal"), entries[i].values());
            }
        } else if (action != QLatin1String("none") && !driver.run(action, values)) {
            return 3;
        }
        window->close();
        window.reset();
    } catch (const std::exception& e) {
        say(QStringLiteral("message\t") + QString::fromUtf8(e.what()));
        return 2;
    }
    say(QStringLiteral("done"));
    return 0;
}
