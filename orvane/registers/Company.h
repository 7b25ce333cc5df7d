#pragma once

#include <QDialog>

class LabeledEdit;
class QGroupBox;
class QPushButton;

// Creates a company, with its creator as administrator, or renames the selected one. The
// caption tells which: "Edit Company" renames, the designed "New Company" creates.
class TfrmCompany : public QDialog {
    Q_OBJECT
public:
    explicit TfrmCompany(QWidget* parent = nullptr);

    QGroupBox* gbCompanyDetails = nullptr;
    LabeledEdit* edtCompanyName = nullptr;
    QPushButton* btnOk = nullptr;

    void btnOkClick();

private:
    // Writes the company (and, for a new one, its creator's access row); gives its id.
    int saveCompany(bool editing, const QString& selectedId);

    int m_storedId = 0;   // the company this dialog has stored, once it has
};
