#include "Access.h"

#include "AccessAddUser.h"
#include "ChangeUserAccess.h"
#include "DialogControls.h"
#include "orvane/main/Main.h"
#include "platform/ui/ClickLabel.h"
#include "platform/ui/ComboId.h"
#include "platform/ui/DataSource.h"
#include "shared/gui/Boodskap.h"
#include "shared/gui/Browse.h"
#include "shared/gui/ExecModal.h"
#include "shared/gui/Layout.h"
#include "shared/gui/RunHandler.h"

#include <QComboBox>
#include <QGroupBox>
#include <QHeaderView>
#include <QTableView>

TfrmAccess::TfrmAccess(QWidget* parent) : QDialog(parent), qrAccess(*frmMain->fdcMain)
{
    setObjectName(QStringLiteral("frmAccess"));
    setWindowTitle(QStringLiteral("Setup -> Access"));
    resize(777, 393);

    btnAddUser = placedButton(this, "btnAddUser", QStringLiteral("Add user"), {8, 8, 166, 25},
                              &TfrmAccess::btnAddUserClick);
    btnChangeUserAccess = placedButton(this, "btnChangeUserAccess", QStringLiteral("Change User Access"),
                                       {8, 39, 166, 25}, &TfrmAccess::btnChangeUserAccessClick);

    dbgAccess = new QTableView(this);
    dbgAccess->setObjectName(QStringLiteral("dbgAccess"));
    dbgAccess->setGeometry(180, 24, 589, 361);
    dbgAccess->setEditTriggers(QAbstractItemView::NoEditTriggers);
    dbgAccess->setSelectionBehavior(QAbstractItemView::SelectRows);
    dbgAccess->setSelectionMode(QAbstractItemView::SingleSelection);
    dbgAccess->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    dsAccess = new DataSource(frmMain->qrAccess, {
        {QStringLiteral("user_login"), QStringLiteral("Username"), 72, {}},
        {QStringLiteral("user_email"), QStringLiteral("Email"), 111, {}},
        {QStringLiteral("access company"), QStringLiteral("Access Company"), 98, {}},
        {QStringLiteral("administrator"), QStringLiteral("Administrator"), 82, {}},
        {QStringLiteral("trial balance"), QStringLiteral("Trial Balance"), 81, {}},
        {QStringLiteral("journal entries"), QStringLiteral("Journal Entries"), 88, {}},
    }, this);
    dsAccess->setObjectName(QStringLiteral("dsAccess"));
    dsAccess->attach(dbgAccess);
    connect(dbgAccess, &QTableView::doubleClicked, this,
            [this] { RunHandler([this] { btnChangeUserAccessClick(); }); });

    lblHelp = new ClickLabel(QStringLiteral("Help"), this);
    lblHelp->setObjectName(QStringLiteral("lblHelp"));
    lblHelp->move(748, 5);
    connect(lblHelp, &ClickLabel::clicked, this, [this] { RunHandler([this] { lblHelpClick(); }); });

    gbBibleVerse = new QGroupBox(QStringLiteral("Bible Verse"), this);
    gbBibleVerse->setObjectName(QStringLiteral("gbBibleVerse"));
    gbBibleVerse->setGeometry(8, 288, 166, 97);
    lblBibleVerseLink = new ClickLabel(QStringLiteral("John 14:6"), gbBibleVerse);
    lblBibleVerseLink->setObjectName(QStringLiteral("lblBibleVerseLink"));
    lblBibleVerseLink->move(8, 16);
    connect(lblBibleVerseLink, &ClickLabel::clicked, this,
            [this] { RunHandler([this] { lblBibleVerseLinkClick(); }); });
    lblVerse = new QLabel(QStringLiteral("Jesus saith unto him, I am the way, the truth, and the life: "
                                         "no man cometh unto the Father, but by me."),
                          gbBibleVerse);
    lblVerse->setObjectName(QStringLiteral("lblVerse"));
    lblVerse->setWordWrap(true);
    lblVerse->setGeometry(8, 35, 154, 52);

    IniForm(this, true);
    Load(true);
}

int TfrmAccess::SelectedCompanyId()
{
    return comboId(frmMain->cbCompany);
}

void TfrmAccess::Load(bool OnCreateForm)
{
    db::Query& list = frmMain->qrAccess;
    qint64 selected = 0;
    if (!OnCreateForm && list.isOpen() && list.recordCount() > 0)
        selected = list[QStringLiteral("id")].asInteger();

    list.sql().clear();
    list.sql() << "SELECT"
               << "access.id, `company id`, `wp_user id`, user_login, user_email, `access company`, "
                  "administrator, `trial balance`, `journal entries`"
               << "FROM wp_users, access WHERE"
               << "(access.`wp_user id` = wp_users.ID)"
               << QStringLiteral("and (access.`company id` = ") + QString::number(SelectedCompanyId())
                      + QLatin1Char(')');
    list.open();
    if (OnCreateForm)
        list.first();
    else
        list.locate(QStringLiteral("id"), {selected});
    dsAccess->refresh();
}

void TfrmAccess::btnAddUserClick()
{
    TfrmAccessAddUser frmAccessAddUser(*this);
    ExecModal(frmAccessAddUser);
}

void TfrmAccess::btnChangeUserAccessClick()
{
    if (frmMain->qrAccess[QStringLiteral("wp_user id")].asInteger() == frmMain->userId()) {
        Boodskap(QStringLiteral("You cannot change your own access."));
        return;
    }
    TfrmChangeUserAccess frmChangeUserAccess(*this);
    ExecModal(frmChangeUserAccess);
}

void TfrmAccess::lblHelpClick()
{
    Browse(frmMain->settings().helpSiteBaseAddress() + QStringLiteral("/blog/access"));
}

void TfrmAccess::lblBibleVerseLinkClick()
{
    Browse(frmMain->settings().bibleSiteBaseAddress() + QStringLiteral("/john/14-6.htm"));
}

void TfrmAccess::done(int result)
{
    RunHandler([this] { FormClose(); });
    QDialog::done(result);
}

void TfrmAccess::FormClose()
{
    SaveForm(this);
}
