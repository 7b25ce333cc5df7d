#pragma once

#include <QDialog>

#include <exception>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QPushButton;
class TfrmAccess;

// The four rights of the user on the register's selected row.
class TfrmChangeUserAccess : public QDialog {
    Q_OBJECT
public:
    explicit TfrmChangeUserAccess(TfrmAccess& access);

    QLabel* lblUser = nullptr;
    QGroupBox* gbMainAccess = nullptr;
    QCheckBox* cbAccessCompany = nullptr;
    QCheckBox* cbAdministrator = nullptr;
    QGroupBox* gbAccessItems = nullptr;
    QLabel* lblTrialBalance = nullptr;
    QComboBox* cbTrialBalance = nullptr;
    QLabel* lblJournalEntries = nullptr;
    QComboBox* cbJournalEntries = nullptr;
    QPushButton* Button1 = nullptr;

    void Button1Click();

private:
    // A change that would leave the company without an administrator who may enter it.
    struct NoAdministratorLeft : std::exception {};

    void FormCreate();
    // Writes the four rights to the access row `rowId`, in the caller's transaction.
    void changeAccess(qint64 rowId);

    TfrmAccess& m_access;
};

// Chooses the entry of `list` equal to `level`, letter case ignored; none when no entry is.
void SelectAccessLevel(QComboBox* list, const QString& level);
