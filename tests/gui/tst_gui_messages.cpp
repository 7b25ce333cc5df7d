// The message box, the modal-dialog seam and the browser seam.

#include "shared/gui/Boodskap.h"
#include "shared/gui/Browse.h"
#include "shared/gui/ExecModal.h"
#include "tests/gui/support/GuiTestSupport.h"

#include <QApplication>
#include <QDialog>
#include <QHash>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>

namespace {

// Runs `act` on the modal window as soon as the event loop of exec() is running.
template <typename Act>
void whenModalShown(Act act)
{
    // A zero-delay timer fires only when an event loop runs, so this must be called before the
    // call that opens the window. `act` is copied into the timer, but what it captured by
    // reference has to live until the modal call returns.
    QTimer::singleShot(0, [act] {
        QWidget* modal = QApplication::activeModalWidget();
        if (modal) {
            act(modal);
            return;
        }
        // Never leave a test waiting on a window it cannot reach.
        for (QWidget* w : QApplication::topLevelWidgets()) {
            // Rejecting a visible dialog ends its exec(), so the blocked call returns and the test
            // fails on its comparisons instead of hanging.
            if (auto* dialog = qobject_cast<QDialog*>(w); dialog && dialog->isVisible())
                dialog->reject();
        }
    });
}

} // namespace

// Runs the real windows through whenModalShown() and the replaced ones through the local
// ScriptedMessages, ScriptedDialogs and RecordedBrowsing objects, which have to exist before the
// call they catch.
class TestGuiMessages : public QObject {
    Q_OBJECT

private slots:
    void realBoxAnswers_data()
    {
        QTest::addColumn<QString>("kind");   // message, question (OK / Cancel) or yes-no
        QTest::addColumn<QString>("action");
        QTest::addColumn<bool>("expected");
        QTest::newRow("message, OK") << "message" << "ok" << true;
        // OK is the only button, so Escape counts as pressing it and the answer is still true.
        QTest::newRow("message, closed with Escape") << "message" << "escape" << true;
        QTest::newRow("question, OK") << "question" << "ok" << true;
        QTest::newRow("question, Cancel") << "question" << "cancel" << false;
        QTest::newRow("question, closed with Escape") << "question" << "escape" << false;
        // Asked before typing is thrown away: a hasty Enter or Escape keeps the typing.
        QTest::newRow("yes-no, Yes") << "yes-no" << "yes" << true;
        QTest::newRow("yes-no, No") << "yes-no" << "no" << false;
        QTest::newRow("yes-no, Enter: No is the default") << "yes-no" << "enter" << false;
        QTest::newRow("yes-no, closed with Escape") << "yes-no" << "escape" << false;
    }

    void realBoxAnswers()
    {
        QFETCH(QString, kind);
        QFETCH(QString, action);
        QFETCH(bool, expected);

        // The starting values differ from the expected ones: icon starts as Warning and format as
        // AutoText, so the comparisons below can pass only if the lambda really read the box.
        QString caption, text;
        QMessageBox::Icon icon = QMessageBox::Warning;
        QMessageBox::StandardButtons buttons;
        Qt::TextFormat format = Qt::AutoText;
        whenModalShown([&](QWidget* modal) {
            auto* box = qobject_cast<QMessageBox*>(modal);
            // Another kind of window is closed so that the modal call can return; the captured
            // values then stay as they started and the test fails.
            if (!box) {
                modal->close();
                return;
            }
            caption = box->windowTitle();
            text = box->text();
            icon = box->icon();
            buttons = box->standardButtons();
            format = box->textFormat();
            // "enter" and "escape" are not in this table and fall through to a key press. The box
            // is read before this point because the click or key ends it.
            const QHash<QString, QMessageBox::StandardButton> clicked{
                {"ok", QMessageBox::Ok}, {"cancel", QMessageBox::Cancel}, {"yes", QMessageBox::Yes},
                {"no", QMessageBox::No}};
            if (clicked.contains(action))
                box->button(clicked[action])->click();
            else
                QTest::keyClick(box, action == QLatin1String("enter") ? Qt::Key_Return : Qt::Key_Escape);
        });

        // The \r has to reach the box as \n, and the angle brackets have to survive as plain
        // characters, which the check for PlainText backs up.
        const QString message = QStringLiteral("Line one.\r -  Holds <, >");
        const bool answer = kind == QLatin1String("yes-no") ? BoodskapYesNo(message)
                                                             : Boodskap(message, kind == QLatin1String("question"));

        QCOMPARE(answer, expected);
        QCOMPARE(caption, QStringLiteral("Orvane Accounting"));
        QCOMPARE(text, QStringLiteral("Line one.\n -  Holds <, >"));
        QCOMPARE(format, Qt::PlainText);
        QCOMPARE(icon, QMessageBox::NoIcon);
        const QHash<QString, QMessageBox::StandardButtons> offered{
            {"message", QMessageBox::Ok}, {"question", QMessageBox::Ok | QMessageBox::Cancel},
            {"yes-no", QMessageBox::Yes | QMessageBox::No}};
        QCOMPARE(buttons, offered[kind]);
    }

    void scriptedMessagesAnswerAndRecord()
    {
        // Answers are queued in order: the first entry uses the default answer, which the test
        // needs to be true, and the second answers false.
        ScriptedMessages msgs;
        msgs.expect(QStringLiteral("Saved."));
        msgs.expect(QStringLiteral("Continue?"), false);
        QVERIFY(!msgs.allConsumed());

        QVERIFY(Boodskap(QStringLiteral("Saved.")));
        QVERIFY(!Boodskap(QStringLiteral("Continue?"), true));

        QVERIFY(msgs.allConsumed());
        QCOMPARE(msgs.shown().size(), 2);
        QCOMPARE(msgs.shown()[0].caption, QStringLiteral("Orvane Accounting"));
        // The recorded flag is the second argument of Boodskap(), so it is false for "Saved." and
        // true for "Continue?".
        QCOMPARE(msgs.shown()[0].question, false);
        QCOMPARE(msgs.shown()[1].text, QStringLiteral("Continue?"));
        QCOMPARE(msgs.shown()[1].question, true);
    }

    void execModalHandsTheLiveDialogToTheHook()
    {
        QDialog dialog;
        dialog.setObjectName(QStringLiteral("frmCompany"));
        bool visibleInHook = false;
        QDialog* seen = nullptr;
        {
            ScriptedDialogs dialogs;
            dialogs.expect([&](QDialog& d) {
                seen = &d;
                visibleInHook = d.isVisible();
                // 7 is neither Rejected (0) nor Accepted (1), so getting it back from ExecModal()
                // shows that the hook's own result is passed on.
                return 7;
            });
            QCOMPARE(ExecModal(dialog), 7);
            QVERIFY(dialogs.allConsumed());
        }
        QCOMPARE(seen, &dialog);
        QVERIFY(visibleInHook);
        // The dialog was visible inside the hook, so ExecModal() has to hide it again before it
        // returns.
        QVERIFY(!dialog.isVisible());
    }

    void execModalWithoutHookRunsTheDialog()
    {
        QDialog dialog;
        // No ScriptedDialogs exists here, so ExecModal() runs a real event loop and the timer has
        // to accept the dialog to end it.
        whenModalShown([](QWidget* modal) {
            if (auto* d = qobject_cast<QDialog*>(modal))
                d->accept();
        });
        QCOMPARE(ExecModal(dialog), int(QDialog::Accepted));
    }

    void browseGoesToTheHook()
    {
        RecordedBrowsing browsing;
        Browse(QStringLiteral("https://help.example.com/blog/welcome-to-orvane-accounting"));
        QCOMPARE(browsing.urls(),
                 QStringList{QStringLiteral("https://help.example.com/blog/welcome-to-orvane-accounting")});
    }
};

QTEST_MAIN(TestGuiMessages)
#include "tst_gui_messages.moc"
