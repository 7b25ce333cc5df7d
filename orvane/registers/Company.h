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
};
