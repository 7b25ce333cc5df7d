// Setup -> Backup: a backup of the whole database through the program's own connection, the
// same file orvane-database backup writes. A backup holds every company's books and every
// user's row, so only an administrator of every company is offered it.

#include "orvane/db/tool/Backup.h"
#include "orvane/main/Main.h"
#include "shared/gui/Boodskap.h"
#include "shared/gui/ExecModal.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QFileDialog>
#include <QStandardPaths>

// Counts the companies and those where this user's access row says "Yes". The user's id stands in
// the join condition, not in a WHERE, so a company without a row for the user still counts: with
// three companies, "Yes" on two and no row for the third, the counts are 3 and 2 and the answer is
// false.
bool TfrmMain::AdministersEveryCompany()
{
    if (UserID <= 0)
        return false;
    qrAccess.sql().clear();
    qrAccess.sql() << "SELECT COUNT(*) AS companies, COALESCE(SUM(access.administrator = \"Yes\"), 0) AS administered"
                   << "FROM companies"
                   << "LEFT JOIN access ON (access.`company id` = companies.id)"
                   << QStringLiteral("  and (access.`wp_user id` = ") + QString::number(UserID) + QLatin1Char(')');
    qrAccess.open();
    const qint64 companies = qrAccess.fieldByName(QStringLiteral("companies")).asInteger();
    // Without the first test, a database with no companies would compare 0 with 0 and grant the
    // right.
    return companies > 0 && qrAccess.fieldByName(QStringLiteral("administered")).asInteger() == companies;
}

void TfrmMain::acBackupExecute()
{
    // The right is checked each time the command runs, before the file dialog appears.
    if (!AdministersEveryCompany()) {
        Boodskap(QStringLiteral("You need administrator access to every company to make a backup."));
        return;
    }
    QFileDialog dialog(this, QStringLiteral("Backup"));
    dialog.setObjectName(QStringLiteral("dlgBackup"));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setNameFilter(QStringLiteral("Backups (*.backup.gz)"));
    dialog.setDefaultSuffix(QStringLiteral("backup.gz"));
    dialog.setDirectory(QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation));
    dialog.selectFile(backup::defaultBackupName(settings().database().database, QDateTime::currentDateTime()));
    if (ExecModal(dialog) != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return;
    const QString path = dialog.selectedFiles().constFirst();
    // No progress function is passed, and an exception from takeBackup leaves this method before
    // the success message is shown.
    const backup::Manifest manifest = backup::takeBackup(*fdcMain, path, QCoreApplication::applicationVersion());
    Boodskap(QStringLiteral("The backup is saved in %1: %2 journal entries with %3 lines, schema version %4.")
                 .arg(QDir::toNativeSeparators(path))
                 .arg(manifest.entries())
                 .arg(manifest.lineCount())
                 .arg(manifest.schemaVersion));
}
