// Escape in every dialog of the program. No dialog that takes input has a Cancel button, so
// Escape must close none of them, from whichever control it is pressed in: only the close box
// abandons what was typed. The windows that only show what is stored have a Close button and
// close on Escape, as does any dialog with a Cancel button.

#include "EveryDialog.h"

#include "orvane/journal/JournalEntry.h"
#include "platform/ui/StringGrid.h"
#include "shared/gui/DialogKeys.h"
#include "shared/gui/Layout.h"

#include <QDialogButtonBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <memory>

namespace {

// The controls of `dialog` that take the keyboard focus, in the order they were made.
QList<QWidget*> focusableControls(QDialog& dialog)
{
    QList<QWidget*> controls;
    for (QWidget* control : dialog.findChildren<QWidget*>())
        if ((control->focusPolicy() & Qt::TabFocus) && control->isVisibleTo(&dialog) && control->isEnabled())
            controls << control;
    return controls;
}

// Types "7" as the user would: into the journal entry's first account number cell, or into the
// dialog's first edit box. Returns what reads the typed place back.
std::function<QString()> typeSomething(QDialog& dialog)
{
    if (auto* journal = dynamic_cast<TfrmJournalEntry*>(&dialog)) {
        journal->sg->setFocus();
        journal->sg->moveToCell(JE.AccountNumber, 1);
        QTest::keyClicks(dialog.focusWidget(), QStringLiteral("7"));
        return [journal] { return journal->sg->cell(JE.AccountNumber, 1); };
    }
    for (QLineEdit* edit : dialog.findChildren<QLineEdit*>()) {
        if (!edit->isVisibleTo(&dialog) || !edit->isEnabled() || edit->isReadOnly()
            || edit->parentWidget()->inherits("QAbstractSpinBox") || edit->parentWidget()->inherits("QComboBox"))
            continue;
        edit->setFocus();
        QTest::keyClicks(edit, QStringLiteral("7"));
        return [edit] { return edit->text(); };
    }
    return [] { return QStringLiteral("<no edit box>"); };
}

} // namespace

class TestDialogKeys : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { QLocale::setDefault(QLocale::c()); }

    void escapeClosesNoDialogOfTheProgram_data()
    {
        QTest::addColumn<QString>("name");
        for (const QString& name : EveryDialog::inputDialogs())
            QTest::newRow(qPrintable(name)) << name;
    }

    // Escape pressed twice in each control that takes the keyboard focus.
    void escapeClosesNoDialogOfTheProgram()
    {
        QFETCH(QString, name);
        EveryDialog f;
        std::unique_ptr<QDialog> dialog = f.make(name);
        QVERIFY(dialog);
        QCOMPARE(dialog->objectName(), name);
        QVERIFY(!HasCancelButton(dialog.get()));
        QVERIFY(showActive(*dialog));
        const QList<QWidget*> controls = focusableControls(*dialog);
        for (QWidget* control : controls) {
            control->setFocus(Qt::TabFocusReason);
            QWidget* focused = dialog->focusWidget();
            QVERIFY(focused);
            QTest::keyClick(focused, Qt::Key_Escape);
            QTest::keyClick(dialog->focusWidget(), Qt::Key_Escape);
            QVERIFY2(dialog->isVisible(), qPrintable(control->objectName()));
            QCOMPARE(dialog->result(), int(QDialog::Rejected));
        }
        QVERIFY(controls.size() >= 2);   // at least an input and OK (or the list's buttons)
    }

    void closeBoxAsksBeforeTypingIsLost_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("question");
        QTest::newRow("journal entry") << "frmJournalEntry" << "Discard this journal entry?";
        for (const char* name : {"frmCompany", "frmCostCentre", "frmAccount", "frmFinancialYear", "frmCreateUser"})
            QTest::newRow(name) << name << "Discard your changes?";
    }

    // Closed untouched, a dialog closes without a word. With something typed, the close box asks;
    // No keeps the dialog and the typing, Yes closes it.
    void closeBoxAsksBeforeTypingIsLost()
    {
        QFETCH(QString, name);
        QFETCH(QString, question);
        EveryDialog f;
        std::unique_ptr<QDialog> untouched = f.make(name);
        QVERIFY(showActive(*untouched));
        QVERIFY(untouched->close());
        QVERIFY(!untouched->isVisible());

        std::unique_ptr<QDialog> dialog = f.make(name);
        QVERIFY(showActive(*dialog));
        const std::function<QString()> typed = typeSomething(*dialog);
        QCOMPARE(typed(), QStringLiteral("7"));
        f.messages.expect(question, false);
        QVERIFY(!dialog->close());
        QVERIFY(dialog->isVisible());
        QCOMPARE(typed(), QStringLiteral("7"));
        f.messages.expect(question, true);
        QVERIFY(dialog->close());
        QVERIFY(!dialog->isVisible());
        QVERIFY(f.messages.allConsumed());
    }

    void escapeClosesAWindowThatOnlyShows_data()
    {
        QTest::addColumn<QString>("name");
        for (const QString& name : EveryDialog::viewingDialogs())
            QTest::newRow(qPrintable(name)) << name;
    }

    // Escape pressed in each control that takes the keyboard focus, the window made anew each
    // time, closes it as its Close button does.
    void escapeClosesAWindowThatOnlyShows()
    {
        QFETCH(QString, name);
        EveryDialog f;
        const qsizetype count = focusableControls(*f.make(name)).size();
        QVERIFY(count >= 2);   // at least its lines and Close
        for (qsizetype i = 0; i < count; ++i) {
            std::unique_ptr<QDialog> dialog = f.make(name);
            QVERIFY(HasCancelButton(dialog.get()));
            QVERIFY(showActive(*dialog));
            QWidget* control = focusableControls(*dialog).value(i);
            QVERIFY(control);
            control->setFocus(Qt::TabFocusReason);
            QTest::keyClick(dialog->focusWidget(), Qt::Key_Escape);
            QVERIFY2(!dialog->isVisible(), qPrintable(control->objectName()));
            QCOMPARE(dialog->result(), int(QDialog::Rejected));
        }
    }

    void closeButtonClosesAWindowThatOnlyShows_data() { escapeClosesAWindowThatOnlyShows_data(); }

    void closeButtonClosesAWindowThatOnlyShows()
    {
        QFETCH(QString, name);
        EveryDialog f;
        std::unique_ptr<QDialog> dialog = f.make(name);
        QVERIFY(showActive(*dialog));
        auto* close = dialog->findChild<QPushButton*>("btnClose");
        QVERIFY(close);
        QCOMPARE(close->text(), QStringLiteral("Close"));
        close->click();
        QVERIFY(!dialog->isVisible());
        QCOMPARE(dialog->result(), int(QDialog::Rejected));
    }

    void escapeCancelsADialogWithCancel_data()
    {
        QTest::addColumn<QString>("button");   // empty: a button box's Cancel
        QTest::addColumn<bool>("closes");
        QTest::newRow("no Cancel button") << "Close list" << false;
        QTest::newRow("Cancel") << "Cancel" << true;
        QTest::newRow("Close") << "Close" << true;
        QTest::newRow("&Cancel") << "&Cancel" << true;
        QTest::newRow("a button box's Cancel") << "" << true;
    }

    // The dialog set-up every window passes through decides, so a dialog given a Cancel button
    // needs nothing more.
    void escapeCancelsADialogWithCancel()
    {
        QFETCH(QString, button);
        QFETCH(bool, closes);
        QDialog dialog;
        auto* edit = new QLineEdit(&dialog);
        auto* ok = new QPushButton(QStringLiteral("OK"), &dialog);
        ok->move(0, 30);
        if (button.isEmpty())
            (new QDialogButtonBox(QDialogButtonBox::Cancel, &dialog))->move(0, 60);
        else
            (new QPushButton(button, &dialog))->move(0, 60);
        IniForm(&dialog, true);
        QVERIFY(showActive(dialog));
        edit->setFocus();
        QTest::keyClicks(edit, "typed");
        QTest::keyClick(edit, Qt::Key_Escape);
        QCOMPARE(dialog.isVisible(), !closes);
        QCOMPARE(edit->text(), QStringLiteral("typed"));
    }
};

QTEST_MAIN(TestDialogKeys)
#include "tst_dialogkeys.moc"
