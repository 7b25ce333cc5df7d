/*
 * Operates the main window without a person by hooking into its modal dialogs, message boxes and
 * database requests. run keeps the values and starts a command; each dialog that opens then
 * arrives in handle, which recognises it by its class, fills it from those values and presses its
 * button. A list's "New" opens the editor while the list is still being handled, so handle is
 * entered again with the same values. The hooks are global, so only one driver may exist at a
 * time.
 */
#include "RegisterDriver.h"

#include "orvane/access/Access.h"
#include "orvane/access/AccessAddUser.h"
#include "orvane/access/CreateUser.h"
#include "orvane/journal/JournalEntry.h"
#include "orvane/main/Login.h"
#include "orvane/main/Main.h"
#include "orvane/registers/Companies.h"
#include "orvane/registers/Company.h"
#include "orvane/registers/CostCentre.h"
#include "orvane/registers/CostCentres.h"
#include "orvane/registers/FinancialYear.h"
#include "orvane/registers/FinancialYears.h"
#include "platform/data/Connection.h"
#include "platform/ui/LabeledEdit.h"
#include "platform/ui/StringGrid.h"
#include "shared/gui/Boodskap.h"
#include "shared/gui/ExecModal.h"
#include "shared/gui/RunHandler.h"

#include <QDate>
#include <QDateEdit>
#include <QPushButton>

RegisterDriver::RegisterDriver(TfrmMain& window) : m_window(window)
{
    // Set before the busy hook is installed, because that hook is a plain function pointer and
    // finds its driver only through s_current.
    s_current = this;
    m_previousHook = db::busyHook();
    db::setBusyHook(&RegisterDriver::requestStarts);
    setMessageResponder([this](const QString&, const QString& text, bool question) {
        if (question)   // "Calculate" asks before it overwrites; OK is the answer the driver wants
            return true;
        messages << text;
        if (onMessage)
            onMessage(text);
        return true;
    });
    setModalHook([this](QDialog& dialog) { return handle(dialog); });
}

RegisterDriver::~RegisterDriver()
{
    // The responder and the modal hook hold `this`, so they must go before the driver does. They
    // are cleared, whereas the busy hook gets its earlier value back.
    setModalHook({});
    setMessageResponder({});
    db::setBusyHook(m_previousHook);
    s_current = nullptr;
}

void RegisterDriver::requestStarts(bool busy)
{
    RegisterDriver* self = s_current;
    if (!self)
        return;
    // Only the start of a request counts, and only while pressOk is clicking; requests made while
    // a dialog opens or "Calculate" runs are left out.
    if (busy && self->m_counting) {
        ++self->requests;
        if (self->onRequest)
            self->onRequest(self->requests);
    }
    // The earlier hook hears every change, counted or not.
    if (self->m_previousHook)
        self->m_previousHook(busy);
}

void RegisterDriver::pressOk(QPushButton* ok)
{
    // Starts again at 0 so that onRequest sees 1 for the first request of this OK; the total stays
    // readable until the next OK.
    requests = 0;
    m_counting = true;
    ok->click();
    m_counting = false;
}

bool RegisterDriver::run(const QString& action, const QStringList& values)
{
    // Must be set before the command runs, since its dialogs are handled before the command
    // returns.
    m_action = action;
    m_values = values;
    bool known = true;
    RunHandler([&] {
        if (action == QLatin1String("login"))
            m_window.acLoginExecute();
        else if (action == QLatin1String("company"))
            m_window.acCompaniesExecute();
        else if (action == QLatin1String("costcentre"))
            m_window.acCostCentresExecute();
        else if (action == QLatin1String("year"))
            m_window.acFinancialYearsExecute();
        else if (action == QLatin1String("user"))
            m_window.acCreateUserExecute();
        else if (action == QLatin1String("adduser"))
            m_window.acAccessExecute();
        else if (action == QLatin1String("journal"))
            m_window.btnNewJournalEntryClick();
        else
            known = false;
    });
    // True says only that the action exists; whether it succeeded shows in `messages`.
    return known;
}

int RegisterDriver::handle(QDialog& dialog)
{
    const auto finish = [&](QPushButton* ok) {
        pressOk(ok);
        if (afterOk)
            afterOk(dialog, ok);
        // Read before closing, because closing a visible QDialog rejects it and overwrites the
        // result. A dialog that accepted its OK is already hidden and is not closed again.
        const int result = dialog.result();
        if (dialog.isVisible())
            dialog.close();
        return result;
    };
    const auto pressNew = [](QDialog& list, QPushButton* button) {
        // Returns only after the editor that the click opened has been handled, so the list closes
        // last.
        button->click();
        list.close();
        return list.result();
    };
    if (auto* login = qobject_cast<TfrmLogin*>(&dialog)) {
        // value() gives an empty string for a missing entry, so a short value list leaves fields
        // blank instead of failing.
        login->edtUsername->setText(m_values.value(0));
        login->edtPassword->setText(m_values.value(1));
        return finish(login->btnOk);
    }
    if (auto* list = qobject_cast<TfrmCompanies*>(&dialog))
        return pressNew(*list, list->btnNewCompany);
    if (auto* editor = qobject_cast<TfrmCompany*>(&dialog)) {
        editor->edtCompanyName->setText(m_values.value(0));
        return finish(editor->btnOk);
    }
    if (auto* list = qobject_cast<TfrmCostCentres*>(&dialog))
        return pressNew(*list, list->btnNewCostCentre);
    if (auto* editor = qobject_cast<TfrmCostCentre*>(&dialog)) {
        editor->edtCostCentreNumber->setText(m_values.value(0));
        editor->edtCostCentreDescription->setText(m_values.value(1));
        return finish(editor->btnOk);
    }
    if (auto* list = qobject_cast<TfrmFinancialYears*>(&dialog))
        return pressNew(*list, list->btnNewFinancialYear);
    if (auto* editor = qobject_cast<TfrmFinancialYear*>(&dialog)) {
        editor->edtFinancialYearDescription->setText(m_values.value(0));
        editor->dtpStartDate->setDate(QDate::fromString(m_values.value(1), Qt::ISODate));
        editor->btnCalculate->click();   // its question is answered with OK
        // Comes after "Calculate", which would overwrite the cell. With two values the calculated
        // description stays.
        if (m_values.size() > 2)
            editor->sg->setCell(3, 1, m_values.value(2));
        return finish(editor->btnOk);
    }
    if (auto* editor = qobject_cast<TfrmCreateUser*>(&dialog)) {
        editor->edtUsername->setText(m_values.value(0));
        editor->edtEmail->setText(m_values.value(1));
        editor->edtPassword->setText(m_values.value(2));
        return finish(editor->btnOk);
    }
    if (auto* list = qobject_cast<TfrmAccess*>(&dialog))
        return pressNew(*list, list->btnAddUser);
    if (auto* editor = qobject_cast<TfrmAccessAddUser*>(&dialog)) {
        editor->edtUsername->setText(m_values.value(0));
        return finish(editor->btnOk);
    }
    if (auto* editor = qobject_cast<TfrmJournalEntry*>(&dialog)) {
        editor->dtpJournalEntryDate->setDate(QDate::currentDate());
        editor->edtJournalEntryDescription->setText(m_values.value(0));
        // Value 0 is the description, so the index of each line's value is also its grid row,
        // starting at 1.
        for (int row = 1; row < m_values.size(); ++row) {
            const QStringList cells = m_values[row].split(QLatin1Char('|'));
            editor->sg->setCell(JE.AccountNumber, row, cells.value(0));
            editor->sg->setCell(JE.LineDescription, row, cells.value(1));
            editor->sg->setCell(JE.Amount, row, cells.value(2));
        }
        return finish(editor->btnOK);
    }
    // Recording the dialog and rejecting it keeps the run from waiting for a person; onMessage is
    // not called for it.
    messages << QStringLiteral("unexpected dialog ") + dialog.objectName();
    return QDialog::Rejected;
}
