#pragma once

#include <QString>
#include <QStringList>

#include <functional>

class QDialog;
class QPushButton;
class TfrmMain;

// Drives the program's registers as a person does: runs a command of the main window, presses
// "New" in the list it opens, fills the editor and presses OK. Every message box is answered
// with OK and recorded. Used in the suite's own process and in the saver processes it starts.
//
// Actions and their values:
//   login NAME PASSWORD
//   company NAME
//   costcentre NUMBER DESCRIPTION
//   year DESCRIPTION FIRSTDAY(yyyy-MM-dd) [DESCRIPTION-OF-PERIOD-1]
//   user LOGIN EMAIL PASSWORD
//   adduser NAME-OR-EMAIL
//   journal DESCRIPTION LINE... (a line is "account number|line description|amount"; the entry
//           is dated today, in the period the filter bar chose)
class RegisterDriver {
public:
    explicit RegisterDriver(TfrmMain& window);
    ~RegisterDriver();
    RegisterDriver(const RegisterDriver&) = delete;
    RegisterDriver& operator=(const RegisterDriver&) = delete;

    // Runs `action`; errors that escape the window reach the default error box, as in the
    // program. False when the action is unknown.
    bool run(const QString& action, const QStringList& values);

    // Called with 1, 2, ... as each database request starts while OK is being handled.
    std::function<void(int request)> onRequest;
    // Called after OK was handled, with the editor still there, before the driver closes it.
    std::function<void(QDialog& editor, QPushButton* ok)> afterOk;
    // Called with every message shown, after it was recorded.
    std::function<void(const QString& text)> onMessage;

    QStringList messages;   // every message shown, in order
    int requests = 0;       // database requests of the last OK

    // Presses `ok` with the requests counted.
    void pressOk(QPushButton* ok);

private:
    int handle(QDialog& dialog);
    static void requestStarts(bool busy);

    TfrmMain& m_window;
    QString m_action;
    QStringList m_values;
    bool m_counting = false;
    void (*m_previousHook)(bool) = nullptr;
    inline static RegisterDriver* s_current = nullptr;
};
