/*
 * Edits the rights of the user selected in the access register. The controls are filled from the
 * main window's qrAccess, the query under the grid, while the write goes through the register's
 * work query, so the grid shows the change only after Load. OK first makes sure both levels are
 * chosen, then runs changeAccess inside db::saveWhole. That method writes the row before it counts
 * the company's administrators, and reports a count of zero by throwing NoAdministratorLeft, which
 * keeps the dialog open.
 */
#include "ChangeUserAccess.h"

#include "Access.h"
#include "orvane/main/Main.h"
#include "platform/ui/Tag.h"
#include "shared/gui/Boodskap.h"
#include "shared/gui/Layout.h"
#include "shared/gui/WindowParts.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>

#include <tuple>
#include <utility>

namespace {

// The access table keeps these rights as text; FormCreate reads them back by comparing with the
// same Yes.
QString flag(bool ticked)
{
    return ticked ? QStringLiteral("Yes") : QStringLiteral("No");
}

// A list holds no level when the stored text matched none of the four. Storing an empty level
// would make every later access question of that user end the program, so a level must be
// chosen first.
bool levelChosen(QComboBox* list, const QLabel* label)
{
    if (list->currentIndex() >= 0)
        return true;
    Boodskap(QStringLiteral("Please select an access level for ") + label->text() + QStringLiteral("."));
    list->setFocus();
    return false;
}

} // namespace

// The whole text has to match: "view" selects View, while "Viewer" makes findText return -1, and
// setting index -1 leaves nothing selected. levelChosen stops the save in that state.
void SelectAccessLevel(QComboBox* list, const QString& level)
{
    // A fixed-string match ignores letter case unless told otherwise.
    list->setCurrentIndex(list->findText(level, Qt::MatchFixedString));
}

TfrmChangeUserAccess::TfrmChangeUserAccess(TfrmAccess& access) : QDialog(&access), m_access(access)
{
    setObjectName(QStringLiteral("frmChangeUserAccess"));
    setWindowTitle(QStringLiteral("Change User Access"));
    resize(202, 271);

    lblUser = new QLabel(QStringLiteral("User:"), this);
    lblUser->setObjectName(QStringLiteral("lblUser"));
    lblUser->setGeometry(8, 8, 185, 14);

    gbMainAccess = new QGroupBox(QStringLiteral("Main access"), this);
    gbMainAccess->setObjectName(QStringLiteral("gbMainAccess"));
    gbMainAccess->setGeometry(8, 27, 185, 78);
    auto check = [this](const char* name, const QString& caption, int y) {
        auto* box = new QCheckBox(caption, gbMainAccess);
        box->setObjectName(QString::fromLatin1(name));
        box->move(8, y);
        return box;
    };
    cbAccessCompany = check("cbAccessCompany", QStringLiteral("Access Company"), 24);
    cbAdministrator = check("cbAdministrator", QStringLiteral("Administrator"), 47);

    gbAccessItems = new QGroupBox(QStringLiteral("Access items"), this);
    gbAccessItems->setObjectName(QStringLiteral("gbAccessItems"));
    gbAccessItems->setGeometry(8, 111, 185, 122);
    auto levels = [this](const char* labelName, const QString& caption, const char* listName, int y) {
        auto* label = new QLabel(caption, gbAccessItems);
        label->setObjectName(QString::fromLatin1(labelName));
        label->move(8, y);
        auto* list = new QComboBox(gbAccessItems);
        list->setObjectName(QString::fromLatin1(listName));
        // changeAccess stores the chosen text itself, so these words are the values written to the
        // table and not just captions.
        list->addItems({QStringLiteral("No access"), QStringLiteral("View"), QStringLiteral("Create"),
                        QStringLiteral("Post")});
        list->setGeometry(8, y + 19, 169, list->sizeHint().height());
        setTag(list, 1);   // window set-up keeps the four levels
        return std::pair{label, list};
    };
    std::tie(lblTrialBalance, cbTrialBalance) =
        levels("lblTrialBalance", QStringLiteral("Trial Balance"), "cbTrialBalance", 16);
    std::tie(lblJournalEntries, cbJournalEntries) =
        levels("lblJournalEntries", QStringLiteral("Journal entries"), "cbJournalEntries", 72);

    Button1 = AddButton(this, "Button1", QStringLiteral("OK"), {110, 239, 75, 25}, &TfrmChangeUserAccess::Button1Click);

    // Comes last because it fills the controls made above.
    FormCreate();
}

void TfrmChangeUserAccess::FormCreate()
{
    IniForm(this, true);
    db::Query& row = frmMain->qrAccess;
    lblUser->setText(QStringLiteral("User: ") + row[QStringLiteral("user_login")].asString());
    // Only the exact text Yes ticks a box; anything else, "yes" in small letters included, leaves
    // it clear.
    cbAccessCompany->setChecked(row[QStringLiteral("access company")].asString() == QLatin1String("Yes"));
    cbAdministrator->setChecked(row[QStringLiteral("administrator")].asString() == QLatin1String("Yes"));
    SelectAccessLevel(cbTrialBalance, row[QStringLiteral("trial balance")].asString());
    SelectAccessLevel(cbJournalEntries, row[QStringLiteral("journal entries")].asString());
}

void TfrmChangeUserAccess::Button1Click()
{
    // The test stops at the first list without a level, so the user gets one message at a time.
    if (!levelChosen(cbTrialBalance, lblTrialBalance) || !levelChosen(cbJournalEntries, lblJournalEntries))
        return;
    const qint64 rowId = frmMain->qrAccess[QStringLiteral("id")].asInteger();
    try {
        // An exception from changeAccess skips the reload and accept below, so after
        // NoAdministratorLeft the ticks and levels stay as the user set them.
        db::saveWhole(*frmMain->fdcMain, [&] { changeAccess(rowId); });
    } catch (const NoAdministratorLeft&) {
        Boodskap(QStringLiteral("The company would be left without an administrator.  "
                                "Make another user its administrator first."));
        cbAdministrator->setFocus();
        return;
    }

    m_access.Load(false);
    accept();
}

void TfrmChangeUserAccess::changeAccess(qint64 rowId)
{
    db::Query& work = m_access.qrAccess;
    work.sql().clear();
    work.sql() << QStringLiteral("SELECT * FROM access WHERE id = ") + QString::number(rowId);
    work.open();
    // Taken from the row itself and not from the filter bar, so the lock and the count below
    // concern the company this row belongs to.
    const QString companyId = QString::number(work[QStringLiteral("company id")].asInteger());
    // Changes of one company's rights wait for each other, so that two administrators who take
    // each other's right at the same moment are counted one after the other.
    db::Query lock(*frmMain->fdcMain);
    // FOR UPDATE holds the companies row until the transaction ends, so this method has to run
    // inside one. The row serves only as a meeting point: a second change for company 7 waits at
    // the open below, while one for company 8 goes on.
    lock.sql() << QStringLiteral("SELECT id FROM companies WHERE (id = ") + companyId + QStringLiteral(") FOR UPDATE");
    lock.open();
    // The first open only served to find the company. Opening again makes the edit start from a
    // read done after any wait for the lock.
    work.open();
    work.edit();
    work[QStringLiteral("access company")] = flag(cbAccessCompany->isChecked());
    work[QStringLiteral("administrator")] = flag(cbAdministrator->isChecked());
    work[QStringLiteral("trial balance")] = cbTrialBalance->currentText();
    work[QStringLiteral("journal entries")] = cbJournalEntries->currentText();
    work.post();

    // An administrator who may not enter the company administers nothing.
    lock.sql().clear();
    // Counted after the post, so the new ticks are included. With two administrators, clearing
    // either tick of one leaves a count of 1 and the change stands; doing the same to the other
    // gives 0.
    lock.sql() << QStringLiteral("SELECT COUNT(*) AS administrators FROM access WHERE (`company id` = ") + companyId
                      + QLatin1Char(')')
               << "and (administrator = \"Yes\") and (`access company` = \"Yes\")";
    lock.open();
    // COUNT yields one row even when nothing matches, so the field can be read and holds 0 in that
    // case.
    if (lock[QStringLiteral("administrators")].asInteger() == 0)
        throw NoAdministratorLeft();
}
