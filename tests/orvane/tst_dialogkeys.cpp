// Escape in every dialog of the program. None has a Cancel button, so Escape must close none of
// them, from whichever control it is pressed in: only the close box abandons what was typed.
// A dialog with a Cancel button may still be cancelled with Escape.

#include "MainWindowFixture.h"

#include "orvane/access/Access.h"
#include "orvane/access/AccessAddUser.h"
#include "orvane/access/ChangeUserAccess.h"
#include "orvane/access/CreateUser.h"
#include "orvane/journal/JournalEntry.h"
#include "orvane/main/Login.h"
#include "orvane/registers/Account.h"
#include "orvane/registers/Accounts.h"
#include "orvane/registers/Companies.h"
#include "orvane/registers/Company.h"
#include "orvane/registers/CostCentre.h"
#include "orvane/registers/CostCentres.h"
#include "orvane/registers/FinancialYear.h"
#include "orvane/registers/FinancialYears.h"
#include "platform/ui/ComboId.h"
#include "shared/gui/DialogKeys.h"
#include "shared/gui/Layout.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <memory>

namespace {

// "annie" administers Alpha Ltd, which has a year, a cost centre and an account, and is chosen
// in the filter bar: every dialog can be made.
class Dialogs : public MainWindowFixture {
public:
    Dialogs()
    {
        const int user = sample::addUser(*db, "annie", "annie@example.com", "Secret#1");
        const int alpha = sample::addCompany(*db, "Alpha Ltd");
        sample::grantAdmin(*db, alpha, user);
        sample::addYear(*db, alpha, "FY Alpha", QDate(QDate::currentDate().year(), 1, 1));
        const int headOffice = sample::addCostCentre(*db, alpha, 100, "Head Office");
        sample::addAccount(*db, headOffice, 11111, "Land");
        openWindow();
        loginAs(user);
        selectComboId(window().cbCompany, alpha);
        window().RefreshFilters();
    }

    // The dialog called `name`, made as its command makes it. The access dialogs are made from
    // the access register, as they are opened from there.
    std::unique_ptr<QDialog> make(const QString& name)
    {
        TfrmMain* w = &window();
        if (name == "frmLogin")
            return std::make_unique<TfrmLogin>(w);
        if (name == "frmCreateUser")
            return std::make_unique<TfrmCreateUser>(w);
        if (name == "frmCompanies")
            return std::make_unique<TfrmCompanies>(w);
        if (name == "frmCompany")
            return std::make_unique<TfrmCompany>(w);
        if (name == "frmCostCentres")
            return std::make_unique<TfrmCostCentres>(w);
        if (name == "frmCostCentre")
            return std::make_unique<TfrmCostCentre>(w);
        if (name == "frmAccounts")
            return std::make_unique<TfrmAccounts>(w);
        if (name == "frmAccount")
            return std::make_unique<TfrmAccount>(w);
        if (name == "frmFinancialYears")
            return std::make_unique<TfrmFinancialYears>(w);
        if (name == "frmFinancialYear")
            return std::make_unique<TfrmFinancialYear>(w);
        if (name == "frmJournalEntry")
            return std::make_unique<TfrmJournalEntry>(w);
        if (name == "frmAccess")
            return std::make_unique<TfrmAccess>(w);
        if (!m_access)
            m_access = std::make_unique<TfrmAccess>(w);
        if (name == "frmAccessAddUser")
            return std::make_unique<TfrmAccessAddUser>(*m_access);
        if (name == "frmChangeUserAccess")
            return std::make_unique<TfrmChangeUserAccess>(*m_access);
        return nullptr;
    }

private:
    std::unique_ptr<TfrmAccess> m_access;
};

} // namespace

class TestDialogKeys : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { QLocale::setDefault(QLocale::c()); }

    void escapeClosesNoDialogOfTheProgram_data()
    {
        QTest::addColumn<QString>("name");
        for (const char* name : {"frmLogin", "frmCreateUser", "frmCompanies", "frmCompany", "frmCostCentres",
                                 "frmCostCentre", "frmAccounts", "frmAccount", "frmFinancialYears",
                                 "frmFinancialYear", "frmJournalEntry", "frmAccess", "frmAccessAddUser",
                                 "frmChangeUserAccess"})
            QTest::newRow(name) << QString::fromLatin1(name);
    }

    // Escape pressed twice in each control that takes the keyboard focus.
    void escapeClosesNoDialogOfTheProgram()
    {
        QFETCH(QString, name);
        Dialogs f;
        std::unique_ptr<QDialog> dialog = f.make(name);
        QVERIFY(dialog);
        QCOMPARE(dialog->objectName(), name);
        QVERIFY(!HasCancelButton(dialog.get()));
        QVERIFY(showActive(*dialog));
        int controls = 0;
        for (QWidget* control : dialog->findChildren<QWidget*>()) {
            if (!(control->focusPolicy() & Qt::TabFocus) || !control->isVisibleTo(dialog.get())
                || !control->isEnabled())
                continue;
            control->setFocus(Qt::TabFocusReason);
            QWidget* focused = dialog->focusWidget();
            QVERIFY(focused);
            QTest::keyClick(focused, Qt::Key_Escape);
            QTest::keyClick(dialog->focusWidget(), Qt::Key_Escape);
            QVERIFY2(dialog->isVisible(), qPrintable(control->objectName()));
            QCOMPARE(dialog->result(), int(QDialog::Rejected));
            ++controls;
        }
        QVERIFY(controls >= 2);   // at least an input and OK (or the list's buttons)
    }

    void escapeCancelsADialogWithCancel_data()
    {
        QTest::addColumn<QString>("button");   // empty: a button box's Cancel
        QTest::addColumn<bool>("closes");
        QTest::newRow("no Cancel button") << "Close list" << false;
        QTest::newRow("Cancel") << "Cancel" << true;
        QTest::newRow("&Cancel") << "&Cancel" << true;
        QTest::newRow("a button box's Cancel") << "" << true;
    }

    // The dialog set-up every window passes through decides, so a dialog given a Cancel button
    // needs nothing more.
    void escapeCancelsADialogWithCancel()
    {
        QFETCH(QString, button);
        QFETCH(bool, closes);
        QDialog dialog;
        auto* edit = new QLineEdit(&dialog);
        auto* ok = new QPushButton(QStringLiteral("OK"), &dialog);
        ok->move(0, 30);
        if (button.isEmpty())
            (new QDialogButtonBox(QDialogButtonBox::Cancel, &dialog))->move(0, 60);
        else
            (new QPushButton(button, &dialog))->move(0, 60);
        IniForm(&dialog, true);
        QVERIFY(showActive(dialog));
        edit->setFocus();
        QTest::keyClicks(edit, "typed");
        QTest::keyClick(edit, Qt::Key_Escape);
        QCOMPARE(dialog.isVisible(), !closes);
        QCOMPARE(edit->text(), QStringLiteral("typed"));
    }
};

QTEST_MAIN(TestDialogKeys)
#include "tst_dialogkeys.moc"
