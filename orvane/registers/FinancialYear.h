#pragma once

#include "Periods.h"
#include "platform/data/Query.h"

#include <QDialog>

class LabeledEdit;
class QDateEdit;
class QGroupBox;
class QLabel;
class QPushButton;
class StringGrid;

// Creates or changes a financial year and its periods, typed into the period grid or calculated
// from the first day. The caption tells the mode: "Edit Financial Year" changes the year
// FinancialYearID; the designed "New Financial Year" creates one for CompanyID.
class TfrmFinancialYear : public QDialog {
    Q_OBJECT
public:
    explicit TfrmFinancialYear(QWidget* parent = nullptr);

    int FinancialYearID = 0;
    int CompanyID = 0;

    db::Query qrFinancialYears;
    db::Query qrFinancialPeriods;

    QGroupBox* gbFinancialYearInformation = nullptr;
    LabeledEdit* edtFinancialYearDescription = nullptr;
    QGroupBox* GroupBox1 = nullptr;
    QLabel* lblFirstDayOfFinancialYear = nullptr;
    QDateEdit* dtpStartDate = nullptr;
    QPushButton* btnCalculate = nullptr;
    QGroupBox* gbFinancialPeriods = nullptr;
    StringGrid* sg = nullptr;
    QPushButton* btnOk = nullptr;

    // Puts the year FinancialYearID and its live periods into the dialog.
    void LoadEdit();
    void btnCalculateClick();
    void btnOkClick();

private:
    // A year this dialog has already stored is its own: pressing OK again (after the list could
    // not be shown) changes that year rather than making another or refusing its description.
    bool editing() const { return m_stored || windowTitle() == QLatin1String("Edit Financial Year"); }
    QVector<PeriodRow> gridRows() const;
    void setGridRow(int n, const PeriodRow& row);
    bool descriptionUnused();
    std::optional<QDate> latestYearEnd();
    // Writes the year and its periods 1 to `lastRow` in one transaction; false after a rollback,
    // which has been reported.
    bool save(int lastRow);
    // The statements of that transaction; gives the year's id.
    int writeYear(int lastRow);

    bool m_stored = false;
    // Within the save: a period `n` (id `periodId`) opened or closed is recorded in the journal
    // history; closing one that holds unposted entries is refused (JournalEntryRefused).
    void recordPeriodOpenChange(qint64 periodId, int n, bool open);
};
