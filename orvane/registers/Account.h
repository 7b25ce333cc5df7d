#pragma once

#include <QDialog>

class LabeledEdit;
class QComboBox;
class QGroupBox;
class QLabel;
class QPushButton;

// Opens an account on the chosen object for a cost centre of the chosen company, or changes the
// selected one. The caption tells which: "Edit Account" changes, any other caption creates.
class TfrmAccount : public QDialog {
    Q_OBJECT
public:
    explicit TfrmAccount(QWidget* parent = nullptr);

    QGroupBox* gbAccountDetails = nullptr;
    QLabel* lblCostCentre = nullptr;
    QComboBox* cbCostCentre = nullptr;
    LabeledEdit* edtAccountDescription = nullptr;
    QPushButton* btnOk = nullptr;

    void btnOkClick();

private:
    bool editing() const { return windowTitle() == QLatin1String("Edit Account"); }
};
