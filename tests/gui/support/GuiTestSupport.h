#pragma once

#include <QByteArray>
#include <QList>
#include <QQueue>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <functional>

class QDialog;

// Answers Boodskap while it lives: each message must be the next one expected, which is
// answered as scripted; a message nobody expected, or one with other text, fails the test.
// Messages still expected when it goes out of scope fail the test too.
//
//     ScriptedMessages msgs;
//     msgs.expect("Company name already exists.");
//     ... QVERIFY(msgs.allConsumed());
class ScriptedMessages {
public:
    struct Message {
        QString caption;
        QString text;
        bool question = false;
    };

    ScriptedMessages();
    ~ScriptedMessages();
    ScriptedMessages(const ScriptedMessages&) = delete;
    ScriptedMessages& operator=(const ScriptedMessages&) = delete;

    // `answer` is what the user chooses: true for OK. `whenShown` runs while the message is up,
    // to look at the window at that moment.
    void expect(const QString& text, bool answer = true, std::function<void()> whenShown = {});
    bool allConsumed() const { return m_expected.isEmpty(); }
    const QList<Message>& shown() const { return m_shown; }

private:
    struct Expected {
        QString text;
        bool answer;
        std::function<void()> whenShown;
    };
    bool respond(const QString& caption, const QString& text, bool question);

    QQueue<Expected> m_expected;
    QList<Message> m_shown;
};

// Takes over ExecModal while it lives: each dialog opened goes to the next scripted handler,
// which gets the live, shown dialog and returns its result. An unexpected dialog fails the test
// and is rejected.
class ScriptedDialogs {
public:
    using Handler = std::function<int(QDialog& dialog)>;

    ScriptedDialogs();
    ~ScriptedDialogs();
    ScriptedDialogs(const ScriptedDialogs&) = delete;
    ScriptedDialogs& operator=(const ScriptedDialogs&) = delete;

    void expect(Handler handler);
    bool allConsumed() const { return m_expected.isEmpty(); }

private:
    int respond(QDialog& dialog);

    QQueue<Handler> m_expected;
};

// Records the addresses given to Browse instead of opening a browser.
class RecordedBrowsing {
public:
    RecordedBrowsing();
    ~RecordedBrowsing();
    RecordedBrowsing(const RecordedBrowsing&) = delete;
    RecordedBrowsing& operator=(const RecordedBrowsing&) = delete;

    const QStringList& urls() const { return m_urls; }

private:
    QStringList m_urls;
};

// An empty generic data folder while it lives, so the layout folder lies in a temporary
// folder of the test's own.
class TemporaryLayoutFolder {
public:
    TemporaryLayoutFolder();
    ~TemporaryLayoutFolder();
    TemporaryLayoutFolder(const TemporaryLayoutFolder&) = delete;
    TemporaryLayoutFolder& operator=(const TemporaryLayoutFolder&) = delete;

    // The generic data folder the layout folder is made in.
    QString dataFolder() const { return m_dir.path(); }

private:
    QTemporaryDir m_dir;
    bool m_hadPrevious;
    QByteArray m_previous;
};
