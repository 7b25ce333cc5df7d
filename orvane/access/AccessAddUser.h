#pragma once

#include <QDialog>

class LabeledEdit;
class QGroupBox;
class QPushButton;
class TfrmAccess;

// Gives an existing user, found by login name or e-mail address, an access row for the
// register's company.
class TfrmAccessAddUser : public QDialog {
    Q_OBJECT
public:
    explicit TfrmAccessAddUser(TfrmAccess& access);

    QGroupBox* gbLoginDetails = nullptr;
    LabeledEdit* edtUsername = nullptr;
    QPushButton* btnOk = nullptr;

    void btnOkClick();

private:
    TfrmAccess& m_access;
};
