// Renders the main window for the README: a scratch database on the test server with a sample
// user, two companies and a year of twelve periods, a login through the real dialog, and a
// picture of the window saved to the path given as the only argument.

#include "SampleData.h"
#include "orvane/main/Login.h"
#include "orvane/main/Main.h"
#include "platform/ui/LabeledEdit.h"
#include "shared/gui/ExecModal.h"
#include "tests/support/TestDatabase.h"

#include <QApplication>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    if (argc != 2) {
        qCritical("usage: orvane-screenshot OUTPUT.png");
        return 2;
    }
    QTemporaryDir scratch;
    qputenv("XDG_DATA_HOME", scratch.filePath(QStringLiteral("data")).toUtf8());
    const db::ServerSettings server = testsupport::freshDatabase(QStringLiteral("screenshot"));
    auto c = testsupport::connect(server);
    const int user = sample::addUser(*c, QStringLiteral("thandi"), QStringLiteral("thandi@example.com"),
                                     QStringLiteral("Winter#2026"));
    for (const QString& name : {QStringLiteral("Harbour Lane Traders"), QStringLiteral("Kestrel Farm Supplies")}) {
        const int company = sample::addCompany(*c, name);
        sample::grantAdmin(*c, company, user);
        const QDate today = QDate::currentDate();
        const QDate start(today.month() >= 3 ? today.year() : today.year() - 1, 3, 1);
        sample::addYear(*c, company, QStringLiteral("FY %1/%2").arg(start.year()).arg(start.year() + 1), start);
    }

    const Settings settings(testsupport::writeSettingsFile(scratch.path(), server));
    TfrmMain window(settings);
    window.show();
    setModalHook([](QDialog& dialog) {
        auto& login = dynamic_cast<TfrmLogin&>(dialog);
        login.edtUsername->setText(QStringLiteral("thandi"));
        login.edtPassword->setText(QStringLiteral("Winter#2026"));
        login.btnOk->click();
        return login.result();
    });
    window.acLoginExecute();
    setModalHook({});
    QTest::qWait(300);
    if (!window.grab().save(QString::fromLocal8Bit(argv[1]))) {
        qCritical("could not write %s", argv[1]);
        return 1;
    }
    return 0;
}
