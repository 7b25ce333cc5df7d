// Renders the windows for the README: a scratch database on the test server with a sample user,
// two companies and a year of twelve periods, a login through the real dialog, and pictures of
// the main window, the company register, the financial year editor, the access register, the
// trial balance, the journal lines behind one of its amounts, the balance sheet, the income
// statement, the first page of the balance sheet's PDF, the journal entry list and the journal
// entry editor saved into the folder given as the only argument.

#include "SampleData.h"
#include "orvane/journal/JournalEntry.h"
#include "orvane/main/Login.h"
#include "orvane/main/Main.h"
#include "orvane/registers/FinancialYears.h"
#include "orvane/trialbalance/ReportPrinting.h"
#include "platform/ui/ComboId.h"
#include "platform/ui/LabeledEdit.h"
#include "platform/ui/StringGrid.h"
#include "shared/gui/ExecModal.h"
#include "shared/gui/WindowParts.h"
#include "tests/support/TestDatabase.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QProcess>
#include <QPushButton>
#include <QTabWidget>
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
    const QDate today = QDate::currentDate();
    const QDate start(today.month() >= 3 ? today.year() : today.year() - 1, 3, 1);
    QList<int> companies;
    for (const QString& name : {QStringLiteral("Harbour Lane Traders"), QStringLiteral("Kestrel Farm Supplies")}) {
        const int company = sample::addCompany(*c, name);
        sample::grantAdmin(*c, company, user);
        sample::addYear(*c, company, QStringLiteral("FY %1/%2").arg(start.year()).arg(start.year() + 1), start);
        companies << company;
    }
    // The first company's books: two cost centres, a few accounts and entries in the first months.
    const int office = sample::addCostCentre(*c, companies[0], 100, QStringLiteral("Head office"));
    const int shop = sample::addCostCentre(*c, companies[0], 200, QStringLiteral("Shop"));
    const int bank = sample::addAccount(*c, office, 12510, QStringLiteral("Current account"));
    const int vehicles = sample::addAccount(*c, office, 11131, QStringLiteral("Delivery van"));
    const int sales = sample::addAccount(*c, shop, 41110, QStringLiteral("Counter sales"));
    const int loan = sample::addAccount(*c, office, 21110, QStringLiteral("Term loan"));
    sample::addEntry(*c, companies[0], 201, start.addDays(2),
                     {{loan, QStringLiteral("-85000.00"), QStringLiteral("Loan paid out")},
                      {bank, QStringLiteral("85000.00"), QStringLiteral("Loan received")}},
                     QStringLiteral("Term loan"));
    sample::addEntry(*c, companies[0], 202, start.addDays(9),
                     {{vehicles, QStringLiteral("62500.00"), QStringLiteral("Van bought")},
                      {bank, QStringLiteral("-62500.00"), QStringLiteral("Paid to dealer")}},
                     QStringLiteral("Delivery van"));
    // The year before, for the statements' comparison: the van's dealer paid off, a year's takings.
    sample::addYear(*c, companies[0], QStringLiteral("FY %1/%2").arg(start.year() - 1).arg(start.year()),
                    start.addYears(-1));
    const int capital = sample::addAccount(*c, office, 31100, QStringLiteral("Owner's capital"));
    const int wages = sample::addAccount(*c, shop, 61120, QStringLiteral("Shop wages"));
    sample::addEntry(*c, companies[0], 101, start.addYears(-1).addDays(1),
                     {{bank, QStringLiteral("40000.00"), QStringLiteral("Capital paid in")},
                      {capital, QStringLiteral("-40000.00"), QStringLiteral("Capital paid in")}},
                     QStringLiteral("Capital"));
    for (int month = 0; month < 12; ++month)
        sample::addEntry(*c, companies[0], 102 + month, start.addYears(-1).addMonths(month).addDays(24),
                         {{bank, QStringLiteral("%1.25").arg(9800 + 410 * month), QStringLiteral("Takings banked")},
                          {sales, QStringLiteral("-%1.25").arg(12800 + 410 * month), QStringLiteral("Counter sales")},
                          {wages, QStringLiteral("3000.00"), QStringLiteral("Wages")}},
                         QStringLiteral("Month's takings and wages"));
    for (int month = 0; month < 3; ++month)
        sample::addEntry(*c, companies[0], 203 + month, start.addMonths(month).addDays(20),
                         {{bank, QStringLiteral("%1.50").arg(14200 + 1350 * month), QStringLiteral("Takings banked")},
                          {sales, QStringLiteral("-%1.50").arg(14200 + 1350 * month), QStringLiteral("Counter sales")}},
                         QStringLiteral("Month's takings"));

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

    // The trial balance of the first company's year, then its first period's journal entries and
    // the editor as a new entry is typed.
    window.cbFinancialPeriod->setCurrentIndex(0);
    window.pcMain->setCurrentWidget(window.tsTrialBalance);
    window.RefreshFilters();
    // The amounts of the bank account and its objects in view, the chart's first columns aside.
    for (int row = 1; row < window.sgTB->rowCount(); ++row)
        if (window.sgTB->cell(TB.ObjectNumber, row) == QLatin1String("12500")) {
            window.sgTB->moveToCell(window.sgTB->colCount() - 1, row + 3);
            window.sgTB->moveToCell(TB.OpeningBalance, row + 1);
            break;
        }
    picture(window, "trial-balance.png");
    // The lines behind the bank account's first period.
    for (int row = 1; row < window.sgTB->rowCount(); ++row)
        if (window.sgTB->cell(TB.ObjectNumber, row) == QLatin1String("12510")
            && window.sgTB->cell(TB.CostCentreNumber, row) == QLatin1String("100")) {
            window.sgTB->moveToCell(TB.OpeningBalance + 1, row);
            break;
        }
    setModalHook([&](QDialog& dialog) {
        dialog.resize(1040, 250);
        picture(dialog, "journal-lines.png");
        return 0;
    });
    window.btnJournalLinesClick();
    setModalHook({});

    // Both statements at the year's third period, beside the year before; then the balance
    // sheet's first page as its PDF shows it.
    selectComboId(window.cbFinancialPeriod, window.cbFinancialPeriod->itemData(2).toInt());
    window.pcMain->setCurrentWidget(window.tsStatements);
    window.cbStatement->setCurrentIndex(0);
    window.chkStatementHideRows->setChecked(true);
    window.RefreshFilters();
    picture(window, "balance-sheet.png");
    window.cbStatement->setCurrentIndex(1);
    window.RefreshFilters();
    picture(window, "income-statement.png");
    window.cbStatement->setCurrentIndex(0);
    window.RefreshFilters();
    setModalHook([&](QDialog& dialog) {
        auto& preview = dynamic_cast<TfrmPrintPreview&>(dialog);
        const QString pdf = scratch.filePath(QStringLiteral("balance-sheet.pdf"));
        saved = WriteReportPdf(preview.report(), pdf) && saved;
        // Poppler draws the page as a reader of the file sees it.
        saved = QProcess::execute(QStringLiteral("pdftoppm"),
                                  {QStringLiteral("-png"), QStringLiteral("-r"), QStringLiteral("70"),
                                   QStringLiteral("-f"), QStringLiteral("1"), QStringLiteral("-l"), QStringLiteral("1"),
                                   QStringLiteral("-singlefile"), pdf, folder.filePath(QStringLiteral("balance-sheet-pdf"))})
                    == 0
                && saved;
        return 0;
    });
    window.btnPrintStatementClick();
    setModalHook({});
    window.cbFinancialPeriod->setCurrentIndex(0);
    window.pcMain->setCurrentWidget(window.tsJournalEntries);
    window.RefreshFilters();
    picture(window, "journal-entries.png");
    setModalHook([&](QDialog& dialog) {
        auto& editor = dynamic_cast<TfrmJournalEntry&>(dialog);
        editor.edtJournalEntryDescription->setText(QStringLiteral("Stationery"));
        const auto type = [&](int col, int row, const QString& text) {
            editor.sg->setCell(col, row, text);
            editor.sgSetEditText(col, row, text);
        };
        type(JE.AccountNumber, 1, QStringLiteral("100.12510"));
        type(JE.LineDescription, 1, QStringLiteral("Paid by card"));
        type(JE.Amount, 1, QStringLiteral("-412.80"));
        type(JE.AccountNumber, 2, QStringLiteral("200.41110"));
        type(JE.LineDescription, 2, QStringLiteral("Paper and toner"));
        type(JE.Amount, 2, QStringLiteral("412.80"));
        picture(dialog, "journal-entry.png");
        return 0;
    });
    window.btnNewJournalEntryClick();
    setModalHook({});
    if (!saved) {
        qCritical("could not write the pictures into %s", argv[1]);
        return 1;
    }
    return 0;
}
