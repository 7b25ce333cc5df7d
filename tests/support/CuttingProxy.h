#pragma once

#include "platform/data/Connection.h"

#include <QString>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

namespace testsupport {

// A TCP listener on 127.0.0.1 (a port the system picks) that passes every connection on to the
// test server's socket, and can lose a connection the way a network does: after a request
// reached the server and before its reply reached the client. It counts what it did, so a test
// can tell how many connections the client opened.
//
// It reads the client's packets as the client/server protocol frames them: a 3-byte length and a
// sequence number; a packet numbered 0 starts a command, whose first byte says which one.
class CuttingProxy {
public:
    // Command bytes of the protocol.
    static constexpr unsigned char ComQuery = 0x03;         // text statement
    static constexpr unsigned char ComStmtExecute = 0x17;   // run a prepared statement

    explicit CuttingProxy(const QString& serverSocket = QStringLiteral(ORVANE_TEST_SOCKET));
    ~CuttingProxy();
    CuttingProxy(const CuttingProxy&) = delete;
    CuttingProxy& operator=(const CuttingProxy&) = delete;

    unsigned short port() const { return m_port; }
    // `settings` led to this proxy over TCP at 127.0.0.1.
    db::ServerSettings through(db::ServerSettings settings) const;

    // What happens to the command a cut is armed for.
    enum class Cut {
        AfterReply,   // passed to the server; its answer is dropped and both sides are closed
        BeforeServer, // never reaches the server; both sides are closed
        Hold,         // never reaches the server, and nothing more passes either way: both sides
                      // are left open, as on a network path that swallows bytes, until
                      // releaseHeld() or the proxy's end
    };

    // The next command of this kind is passed to the server; once the server has answered, the
    // answer is dropped and both sides of that connection are closed.
    void cutAfterReplyTo(unsigned char command) { cutAt(Cut::AfterReply, command); }
    // The next command of this kind, and for a text statement (ComQuery) whose text begins with
    // `textStart`, is cut as `how` says.
    void cutAt(Cut how, unsigned char command, const QByteArray& textStart = {});
    // The `n`-th command from now on any connection (1 = the next one), whatever it is.
    void cutAtCommand(Cut how, int n);
    // Drops a cut that is still armed.
    void disarm();
    // While on, every new connection is closed as soon as it is accepted.
    void refuseConnections(bool refuse) { m_refuse = refuse; }
    // While on, the proxy refuses new connections from the moment it cuts one: a server that has
    // gone away, for a client that tries to reach it again at once.
    void refuseConnectionsAfterCut(bool on) { m_refuseAfterCut = on; }
    // Closes the connections a Hold left open, both sides; returns when they are closed.
    void releaseHeld();

    // Closes every open connection, both sides, as a server does that drops its idle clients;
    // returns when they are closed.
    void closeAll();

    int connectionsAccepted() const { return m_accepted.load(); }
    int connectionsCut() const { return m_cut.load(); }

private:
    void loop();
    void wake();

    QString m_serverSocket;
    int m_listener = -1;
    int m_wakeRead = -1;
    int m_wakeWrite = -1;
    unsigned short m_port = 0;

    // What a packet that starts a command must look like to be cut: guarded by m_mutex.
    struct Armed {
        bool armed = false;
        Cut how = Cut::AfterReply;
        int command = -1;          // -1: any command ...
        QByteArray textStart;
        int countdown = 0;         // ... the countdown-th from now
    };
    bool matches(Armed& armed, const std::vector<unsigned char>& packet);

    std::mutex m_mutex;
    std::condition_variable m_done;
    Armed m_armed;               // guarded by m_mutex
    bool m_closeAll = false;     // guarded by m_mutex
    bool m_releaseHeld = false;  // guarded by m_mutex
    bool m_stop = false;         // guarded by m_mutex

    std::atomic<bool> m_refuse{false};
    std::atomic<bool> m_refuseAfterCut{false};
    std::atomic<int> m_accepted{0};
    std::atomic<int> m_cut{0};
    std::thread m_thread;
};

} // namespace testsupport
