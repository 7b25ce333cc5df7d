/*
 * Runs the registration dialog, from the typed text to the rows of a new WordPress user.
 * btnOkClick lower-cases and checks the three boxes, asks the database through InUse whether the
 * name or address is taken, and lets insertUser add the user row and its two meta rows under
 * db::saveWhole. The dialog closes only after that has succeeded; each earlier failure returns
 * with the dialog still open. InUse and insertUser share the main form's qrWP_Users query, so each
 * clears its statement before use.
 */
#include "CreateUser.h"

#include "orvane/main/Main.h"
#include "platform/ui/LabeledEdit.h"
#include "shared/Digest.h"
#include "shared/gui/Boodskap.h"
#include "shared/gui/DialogKeys.h"
#include "shared/gui/EditChecks.h"
#include "shared/gui/Layout.h"
#include "shared/gui/WindowParts.h"

#include <QDateTime>
#include <QGroupBox>

#include <algorithm>
#include <exception>

// Changes A to Z only, by adding 32 to the code: "B" (66) becomes "b" (98). An accented capital
// stays as it is and is then refused by OnlyLowerCaseLettersAndDigits.
QString LowerCaseLatinLetters(const QString& text)
{
    QString lower = text;
    for (QChar& c : lower)
        if (c >= u'A' && c <= u'Z')
            c = QChar(c.unicode() + (u'a' - u'A'));
    return lower;
}

// An empty name also gives true, because all_of finds no character that fails; a minimum length
// has to be checked separately.
bool OnlyLowerCaseLettersAndDigits(const QString& name)
{
    return std::all_of(name.cbegin(), name.cend(), [](QChar c) {
        return (c >= u'a' && c <= u'z') || (c >= u'0' && c <= u'9');
    });
}

// For "subscriber", which is 10 bytes long, the result is a:1:{s:10:"subscriber";b:1;}.
QString SerialisedCapabilities(const QString& role)
{
    // The length is counted in bytes, as the site that reads the value counts it.
    return QStringLiteral("a:1:{s:%1:\"%2\";b:1;}").arg(role.toUtf8().size()).arg(role);
}

TfrmCreateUser::TfrmCreateUser(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmCreateUser"));
    setWindowTitle(QStringLiteral("Create user"));
    resize(269, 194);

    gbLoginDetails = new QGroupBox(QStringLiteral("User details"), this);
    gbLoginDetails->setObjectName(QStringLiteral("gbLoginDetails"));
    gbLoginDetails->setGeometry(8, 8, 250, 145);
    edtUsername = AddLabeledEdit(gbLoginDetails, "edtUsername",
                                 QStringLiteral("Username (only lowercase letters and numbers)"), 8, 32, 233);
    edtEmail = AddLabeledEdit(gbLoginDetails, "edtEmail", QStringLiteral("Email"), 8, 72, 233);
    edtPassword = AddPasswordEdit(gbLoginDetails, "edtPassword", QStringLiteral("Password"), 8, 115, 233);

    btnOk = AddButton(this, "btnOk", QStringLiteral("OK"), {168, 161, 81, 25}, &TfrmCreateUser::btnOkClick);

    IniForm(this, true);
    AskBeforeDiscardingChanges(this);
}

void TfrmCreateUser::btnOkClick()
{
    // The lowered name goes back into the box, so the user sees what will be stored and the later
    // steps, which all read the box again, work on the same text.
    edtUsername->setText(LowerCaseLatinLetters(edtUsername->text()));
    if (!ToetsText(edtUsername, 3, false, true, true))
        return;
    if (!OnlyLowerCaseLettersAndDigits(edtUsername->text())) {
        Boodskap(QStringLiteral("Username may only contain lowercase letters and numbers."));
        return;
    }
    if (!ToetsEmail(edtEmail, 3, false, false, false))
        return;
    if (!ToetsText(edtPassword, 3, false, false, false))
        return;

    // The database is asked only once the checks on the boxes themselves have passed.
    if (InUse(QStringLiteral("SELECT ID from wp_users where user_login = :Username"), QStringLiteral("Username"),
              edtUsername, QStringLiteral("Username already in use.")))
        return;
    if (InUse(QStringLiteral("SELECT ID from wp_users where user_email = :Email"), QStringLiteral("Email"),
              edtEmail, QStringLiteral("Email already in use.")))
        return;

    // Nothing locks the table between the checks and the insert: a name or address taken in
    // the meantime is refused by the table's unique keys and lands here like any other error.
    try {
        // insertUser adds three rows and opens no transaction itself; it relies on this call for
        // the one around them.
        db::saveWhole(*frmMain->fdcMain, [this] { insertUser(); });
    } catch (const std::exception&) {
        Boodskap(QStringLiteral("User could not be created.  Please try again."));
        return;
    }
    accept();
}

bool TfrmCreateUser::InUse(const QString& statement, const QString& parameter, LabeledEdit* edit,
                           const QString& message)
{
    db::Query& users = frmMain->qrWP_Users;
    users.sql().clear();
    users.sql() << statement;
    users.bind(parameter, edit->text());
    users.open();
    if (users.isEmpty())
        return false;
    Boodskap(message);
    edit->setFocus();
    return true;
}

void TfrmCreateUser::insertUser()
{
    db::Query& users = frmMain->qrWP_Users;
    users.sql().clear();
    // No user has the ID -1, so the result is empty and serves only to supply the columns for
    // insert.
    users.sql() << "Select * from wp_users where ID = -1";
    users.open();
    users.insert();
    users["user_login"] = edtUsername->text();
    users["user_pass"] = wp_hash_password(edtPassword->text(), frmMain->settings().pepperCores());
    users["user_nicename"] = edtUsername->text();
    users["user_email"] = edtEmail->text();
    users["user_registered"] = QDateTime::currentDateTime();
    users["user_status"] = 0;
    users["display_name"] = edtUsername->text();
    users["spam"] = 0;
    users["deleted"] = 0;
    users.post();

    users.sql().clear();
    // The meta rows need the new user's ID, which is read back by the login name that InUse found
    // free.
    users.sql() << "SELECT ID from wp_users WHERE user_login = :username";
    users.bind(QStringLiteral("username"), edtUsername->text());
    users.open();
    const qint64 newUserId = users["ID"].asInteger();

    db::Query& meta = frmMain->qrWP_UserMeta;
    meta.sql().clear();
    meta.sql() << "SELECT * FROM wp_usermeta WHERE umeta_id = -1";
    meta.open();
    meta.insert();
    meta["user_id"] = newUserId;
    meta["meta_key"] = QStringLiteral("wp_capabilities");
    meta["meta_value"] = SerialisedCapabilities(QStringLiteral("subscriber"));
    meta.post();
    // The second meta row goes through the same open result, so only its fields are set again.
    meta.insert();
    meta["user_id"] = newUserId;
    meta["meta_key"] = QStringLiteral("wp_user_level");
    meta["meta_value"] = QStringLiteral("0");
    meta.post();
}
