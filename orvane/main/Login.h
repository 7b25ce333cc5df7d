#pragma once

#include <QDialog>

class LabeledEdit;
class QGroupBox;
class QPushButton;

// The login dialog: login name or e-mail address and password, checked against the stored digest.
class TfrmLogin : public QDialog {
    Q_OBJECT
public:
    explicit TfrmLogin(QWidget* parent = nullptr);

    QGroupBox* gbLoginDetails = nullptr;
    LabeledEdit* edtUsername = nullptr;
    LabeledEdit* edtPassword = nullptr;
    QPushButton* btnOk = nullptr;

    void btnOkClick();
};
