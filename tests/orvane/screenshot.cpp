// Renders the windows for the README: a scratch database on the test server with a sample user,
// two companies and a year of twelve periods, a login through the real dialog, and pictures of
// the main window, the company register, the financial year editor and the access register
// saved into the folder given as the only argument.

#include "SampleData.h"
#include "orvane/main/Login.h"
#include "orvane/main/Main.h"
#include "orvane/registers/FinancialYears.h"
#include "platform/ui/ComboId.h"
#include "platform/ui/LabeledEdit.h"
#include "shared/gui/ExecModal.h"
#include "shared/gui/WindowParts.h"
#include "tests/support/TestDatabase.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    QApplication::setFont(DesignFont());
    if (argc != 2) {
        qCritical("usage: orvane-screenshot FOLDER");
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

    const QDir folder(QString::fromLocal8Bit(argv[1]));
    bool saved = true;
    auto picture = [&](QWidget& w, const char* name) {
        QTest::qWait(200);
        saved = w.grab().save(folder.filePath(QString::fromLatin1(name))) && saved;
    };
    picture(window, "main-window.png");

    // Each register is pictured as it opens; the year register opens its editor on the year.
    setModalHook([&](QDialog& dialog) {
        if (auto* years = qobject_cast<TfrmFinancialYears*>(&dialog)) {
            years->btnEditFinancialYearClick();
            return 0;
        }
        picture(dialog, qPrintable(dialog.objectName().mid(3).toLower() + QStringLiteral(".png")));
        return 0;
    });
    window.acCompaniesExecute();
    selectComboId(window.cbCompany, window.cbCompany->itemData(1).toInt());
    window.RefreshFilters();
    window.acFinancialYearsExecute();
    window.acAccessExecute();
    setModalHook({});
    if (!saved) {
        qCritical("could not write the pictures into %s", argv[1]);
        return 1;
    }
    return 0;
}
