#pragma once

#include <QDialog>
#include <QString>

class LabeledEdit;
class QGroupBox;
class QPushButton;

// The registration dialog: a new user name, e-mail address and password, stored as a user row
// and the two meta rows that make the user a subscriber of level 0.
class TfrmCreateUser : public QDialog {
    Q_OBJECT
public:
    explicit TfrmCreateUser(QWidget* parent = nullptr);

    QGroupBox* gbLoginDetails = nullptr;
    LabeledEdit* edtUsername = nullptr;
    LabeledEdit* edtEmail = nullptr;
    LabeledEdit* edtPassword = nullptr;
    QPushButton* btnOk = nullptr;

    void btnOkClick();

private:
    // True, after showing `message` and focusing `edit`, when `statement` finds a user by the
    // box's text bound to `parameter`.
    bool InUse(const QString& statement, const QString& parameter, LabeledEdit* edit, const QString& message);
    // The user row and its two meta rows, in the transaction the caller holds.
    void insertUser();
};

// `text` with the letters A to Z in lower case; every other character stays as it is.
QString LowerCaseLatinLetters(const QString& text);

// True when every character of `name` is a digit 0 to 9 or a letter a to z.
bool OnlyLowerCaseLettersAndDigits(const QString& name);

// The wp_capabilities value that gives a user the one role `role`: a serialised map from the
// role's name to true, as the user tables of a WordPress site hold it.
QString SerialisedCapabilities(const QString& role);
