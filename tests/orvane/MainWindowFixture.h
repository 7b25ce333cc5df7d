#pragma once

#include "SampleData.h"
#include "orvane/main/Main.h"
#include "tests/gui/support/GuiTestSupport.h"
#include "tests/support/TestDatabase.h"

#include <QDialog>
#include <QTemporaryDir>
#include <QTest>

#include <functional>
#include <memory>

class QComboBox;
class StringGrid;

// Small file and list helpers the window tests share.
void writeFile(const QString& path, const QByteArray& content);
QByteArray readFile(const QString& path);   // empty when the file cannot be read
QStringList entries(const QComboBox* combo);   // the texts of a list's entries, in order
// Every row of a statement, each row's columns as text joined by '|'.
QStringList rowsOf(db::Connection& c, const QString& sql);
// Shows a window and waits until it is the active one, as a window the user opens is.
bool showActive(QWidget& window);

// The trial balance grid's row of `object`: its object row for cost centre 0, else its account
// row of that cost centre number. -1 when there is none.
int trialBalanceRow(const StringGrid* sg, int object, int costCentre = 0);
// A grid's text cells, row by row from row 1, each row's columns joined by '|'.
QStringList gridTexts(const StringGrid* sg);

// Scripts the next dialog to open: `work` gets it live and shown. A list window must be closed
// by `work`, as the user's close box does.
template<class Form>
void onDialog(ScriptedDialogs& dialogs, std::function<void(Form&)> work)
{
    dialogs.expect([work](QDialog& dialog) {
        auto* form = dynamic_cast<Form*>(&dialog);
        if (!form) {
            QTest::qFail("another dialog opened", __FILE__, __LINE__);
            return int(QDialog::Rejected);
        }
        work(*form);
        return form->result();
    });
}

// A fresh database, a settings file that reaches it, an empty layout folder, and a main window
// made on them. Tests add rows through `db` and drive the window.
class MainWindowFixture {
public:
    MainWindowFixture();
    ~MainWindowFixture();

    // Makes the main window (again, after closeWindow()).
    TfrmMain& openWindow();
    void closeWindow();   // the user's close box: the layout is saved
    void dropWindow();    // destroyed without closing, as after "Exit"
    TfrmMain& window() { return *m_window; }

    // Logs in through the real login dialog; the scripted messages must expect what it shows.
    void loginThroughDialog(const QString& name, const QString& password);
    // Logs in as the user with this id, as a successful dialog would.
    void loginAs(int userId);

    QString layoutFile(const QString& component) const;

    // The window made next reaches the server with these settings instead (through a proxy,
    // with other timeouts).
    void reachServerWith(const db::ServerSettings& settings);

    db::ServerSettings server;   // the fresh database, as the settings file names it
    std::unique_ptr<db::Connection> db;
    ScriptedMessages messages;
    ScriptedDialogs dialogs;
    RecordedBrowsing browsing;

private:
    TemporaryLayoutFolder m_layouts;
    QTemporaryDir m_programFolder;
    std::unique_ptr<Settings> m_settings;
    std::unique_ptr<TfrmMain> m_window;
};
