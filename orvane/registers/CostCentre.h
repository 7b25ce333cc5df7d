#pragma once

#include <QDialog>

class LabeledEdit;
class QGroupBox;
class QPushButton;

// Creates a cost centre of the chosen company or changes the selected one. The caption tells
// which: "Edit Cost Centre" changes, any other caption creates.
class TfrmCostCentre : public QDialog {
    Q_OBJECT
public:
    explicit TfrmCostCentre(QWidget* parent = nullptr);

    QGroupBox* gbCostCentreDetails = nullptr;
    LabeledEdit* edtCostCentreNumber = nullptr;
    LabeledEdit* edtCostCentreDescription = nullptr;
    QPushButton* btnOk = nullptr;

    void btnOkClick();

private:
    bool editing() const { return windowTitle() == QLatin1String("Edit Cost Centre"); }
    // True when no other cost centre of the company has `value` in `column`; the check's
    // statement binds the typed value as `parameter`.
    bool unused(const QString& column, const QString& parameter, const QString& value);
    // Refuses a number or description another cost centre of the company has, with its
    // message and the focus on the box at fault; true when it refused.
    bool taken();
};
