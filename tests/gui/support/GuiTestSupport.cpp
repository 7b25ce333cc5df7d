/*
 * Constructors put a lambda over `this` into the message, modal or browse hook, and destructors
 * empty that hook, so the application's calls land in the test's own queue or list. Scripted
 * answers are used up in the order they were queued. An emptied hook is not put back to an earlier
 * one, so objects of one class should not overlap.
 */
#include "GuiTestSupport.h"

#include "shared/gui/Boodskap.h"
#include "shared/gui/Browse.h"
#include "shared/gui/ExecModal.h"

#include <QDialog>
#include <QTest>

namespace {

// Records the failure but does not leave the test function, so callers must still return something
// to the code under test.
void fail(const QString& message)
{
    QTest::qFail(message.toUtf8().constData(), __FILE__, __LINE__);
}

} // namespace

ScriptedMessages::ScriptedMessages()
{
    setMessageResponder([this](const QString& caption, const QString& text, bool question) {
        return respond(caption, text, question);
    });
}

ScriptedMessages::~ScriptedMessages()
{
    setMessageResponder({});
    // A test that has already failed may have stopped early, and its leftover expectations would
    // only add a second, misleading failure.
    if (!m_expected.isEmpty() && !QTest::currentTestFailed())
        fail(QStringLiteral("Expected message never shown: \"%1\"").arg(m_expected.head().text));
}

void ScriptedMessages::expect(const QString& text, bool answer, std::function<void()> whenShown)
{
    m_expected.enqueue({text, answer, std::move(whenShown)});
}

bool ScriptedMessages::respond(const QString& caption, const QString& text, bool question)
{
    m_shown.append({caption, text, question});
    if (m_expected.isEmpty()) {
        fail(QStringLiteral("Unexpected message: \"%1\"").arg(text));
        return false;
    }
    // Taken off the queue before `whenShown` runs, so a message raised from inside it meets the
    // next expectation.
    const Expected next = m_expected.dequeue();
    if (next.text != text)
        fail(QStringLiteral("Message \"%1\" shown where \"%2\" was expected").arg(text, next.text));
    if (next.whenShown)
        next.whenShown();
    return next.answer;
}

ScriptedDialogs::ScriptedDialogs()
{
    setModalHook([this](QDialog& dialog) { return respond(dialog); });
}

ScriptedDialogs::~ScriptedDialogs()
{
    setModalHook({});
    if (!m_expected.isEmpty() && !QTest::currentTestFailed())
        fail(QStringLiteral("%1 expected dialog(s) never opened").arg(m_expected.size()));
}

void ScriptedDialogs::expect(Handler handler)
{
    m_expected.enqueue(std::move(handler));
}

int ScriptedDialogs::respond(QDialog& dialog)
{
    if (m_expected.isEmpty()) {
        fail(QStringLiteral("Unexpected dialog \"%1\" (%2)")
                 .arg(dialog.windowTitle(), dialog.objectName()));
        return QDialog::Rejected;
    }
    // The handler leaves the queue before it runs, so a dialog it opens itself gets the following
    // handler.
    return m_expected.dequeue()(dialog);
}

RecordedBrowsing::RecordedBrowsing()
{
    setBrowseHook([this](const QString& url) { m_urls << url; });
}

RecordedBrowsing::~RecordedBrowsing()
{
    setBrowseHook({});
}

TemporaryLayoutFolder::TemporaryLayoutFolder()
    : m_hadPrevious(qEnvironmentVariableIsSet("XDG_DATA_HOME")),
      m_previous(qgetenv("XDG_DATA_HOME"))
{
    qputenv("XDG_DATA_HOME", m_dir.path().toLocal8Bit());
}

TemporaryLayoutFolder::~TemporaryLayoutFolder()
{
    // `qgetenv` gives an empty array both for an unset and for an empty variable; the flag keeps
    // the two apart.
    if (m_hadPrevious)
        qputenv("XDG_DATA_HOME", m_previous);
    else
        qunsetenv("XDG_DATA_HOME");
}
