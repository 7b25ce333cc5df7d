/*
 * Runs the real main window against a fresh test database and offers helpers that read files,
 * lists, query results and grids as plain text. The constructor connects to the database and
 * writes the settings, but makes no window. openWindow() must therefore come before a login or
 * closeWindow(), which dereference it.
 */
#include "MainWindowFixture.h"

#include "platform/ui/LabeledEdit.h"
#include "platform/ui/StringGrid.h"
#include "shared/gui/Layout.h"
#include "orvane/main/Login.h"

#include <QAction>
#include <QComboBox>
#include <QFile>
#include <QPushButton>
#include <QTest>

// QVERIFY returns from this function when the file cannot be opened, so nothing is written, but
// the caller carries on. The macro also needs the function to return void.
void writeFile(const QString& path, const QByteArray& content)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(content);
}

QByteArray readFile(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

QStringList entries(const QComboBox* combo)
{
    QStringList texts;
    for (int i = 0; i < combo->count(); ++i)
        texts << combo->itemText(i);
    return texts;
}

// Every row of a statement, each row's columns as text joined by '|'.
QStringList rowsOf(db::Connection& c, const QString& sql)
{
    db::Query q(c);
    q.sql() << sql;
    q.open();
    QStringList rows;
    for (; !q.eof(); q.next()) {
        QStringList columns;
        for (int i = 0; i < q.fields().size(); ++i)
            columns << q.field(i).asString();
        rows << columns.join(QLatin1Char('|'));
    }
    return rows;
}

int trialBalanceRow(const StringGrid* sg, int object, int costCentre)
{
    for (int r = 1; r < sg->rowCount(); ++r) {
        if (sg->cell(TB.ObjectNumber, r).toInt() != object)
            continue;
        // An object row is known by its filled level cell, an account row by its cost centre
        // number. For object 11111, cost centre 0 finds the row with a level, and 100 the row
        // whose cost centre cell reads 100.
        if (costCentre == 0 ? !sg->cell(TB.Level, r).isEmpty() : sg->cell(TB.CostCentreNumber, r).toInt() == costCentre)
            return r;
    }
    return -1;
}

QStringList gridTexts(const StringGrid* sg)
{
    QStringList rows;
    for (int r = 1; r < sg->rowCount(); ++r) {
        QStringList cells;
        for (int c = 0; c < sg->colCount(); ++c)
            cells << sg->cell(c, r);
        rows << cells.join(QLatin1Char('|'));
    }
    return rows;
}

// Gives false when the window is not active before the wait times out, so callers should check the
// result.
bool showActive(QWidget& window)
{
    window.show();
    window.activateWindow();
    return QTest::qWaitForWindowActive(&window);
}

MainWindowFixture::MainWindowFixture() : server(testsupport::freshDatabaseForCurrentTest())
{
    db = testsupport::connect(server);
    reachServerWith(server);
}

void MainWindowFixture::reachServerWith(const db::ServerSettings& settings)
{
    m_settings = std::make_unique<Settings>(testsupport::writeSettingsFile(m_programFolder.path(), settings));
}

MainWindowFixture::~MainWindowFixture()
{
    m_window.reset();
}

TfrmMain& MainWindowFixture::openWindow()
{
    // The old window is destroyed before the next is built; assignment alone would have both alive
    // for a moment.
    m_window.reset();
    m_window = std::make_unique<TfrmMain>(*m_settings);
    m_window->show();
    return *m_window;
}

void MainWindowFixture::closeWindow()
{
    m_window->close();
    m_window.reset();
}

void MainWindowFixture::dropWindow()
{
    m_window.reset();
}

void MainWindowFixture::loginThroughDialog(const QString& name, const QString& password)
{
    // The script is registered first because the dialog runs inside acLoginExecute(). A dialog of
    // another type makes the reference cast throw.
    dialogs.expect([&](QDialog& dialog) {
        auto& login = dynamic_cast<TfrmLogin&>(dialog);
        login.edtUsername->setText(name);
        login.edtPassword->setText(password);
        QTest::mouseClick(login.btnOk, Qt::LeftButton);
        return login.result();
    });
    m_window->acLoginExecute();
}

void MainWindowFixture::loginAs(int userId)
{
    m_window->Login(userId);
}

QString MainWindowFixture::layoutFile(const QString& component) const
{
    return LayoutFilePath(component);
}
