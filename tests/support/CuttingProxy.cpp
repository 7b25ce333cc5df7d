/*
 * Relays TCP connections to the server's Unix socket on one background thread and breaks a
 * connection at a chosen command. The constructor opens the listener and a wake pipe, then starts
 * loop(), which alone reads and closes the relayed sockets. Other threads leave requests under
 * m_mutex; closeAll() and releaseHeld() also write to the pipe and wait on m_done until the loop
 * has acted. Client bytes are followed packet by packet so that matches() can be asked at each
 * command's start, while server bytes pass on unexamined.
 */
#include "CuttingProxy.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>
#include <optional>
#include <utility>
#include <stdexcept>
#include <vector>

namespace testsupport {

namespace {

[[noreturn]] void fail(const char* what)
{
    throw std::runtime_error(std::string("CuttingProxy: ") + what + ": " + std::strerror(errno));
}

// A stream socket may take only part of the data, so the rest is offered again until none is left.
// MSG_NOSIGNAL makes a closed peer an error return instead of a SIGPIPE, which by default ends the
// process.
bool sendAll(int fd, const char* data, size_t size)
{
    while (size > 0) {
        const ssize_t n = ::send(fd, data, size, MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        data += n;
        size -= size_t(n);
    }
    return true;
}

int connectToServer(const QString& path)
{
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return -1;
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const QByteArray name = path.toLocal8Bit();
    std::strncpy(address.sun_path, name.constData(), sizeof address.sun_path - 1);
    if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

// One client connection and its connection to the server.
struct Pair {
    int client = -1;
    int server = -1;
    // Framing of what the client sends: bytes of the current packet still to come, and the
    // start of the next packet gathered until its header and first byte are in.
    size_t packetLeft = 0;
    std::vector<unsigned char> head;   // header and up to PeekedBytes of the packet's body
    bool cutOnReply = false;   // the armed command went through; the server's answer ends it

    void close()
    {
        if (client >= 0)
            ::close(client);
        if (server >= 0)
            ::close(server);
        client = server = -1;
    }
};

// How much of a command's body is looked at to recognise it: its kind and the start of its text.
constexpr size_t PeekedBytes = 64;

} // namespace

CuttingProxy::CuttingProxy(const QString& serverSocket) : m_serverSocket(serverSocket)
{
    m_listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (m_listener < 0)
        fail("socket");
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = 0;
    socklen_t length = sizeof address;
    if (::bind(m_listener, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0)
        fail("bind");
    if (::listen(m_listener, 16) != 0)
        fail("listen");
    if (::getsockname(m_listener, reinterpret_cast<sockaddr*>(&address), &length) != 0)
        fail("getsockname");
    m_port = ntohs(address.sin_port);
    int wake[2];
    if (::pipe2(wake, O_CLOEXEC) != 0)
        fail("pipe");
    m_wakeRead = wake[0];
    m_wakeWrite = wake[1];
    // Started last, since loop() uses the listener and the pipe from its first round.
    m_thread = std::thread([this] { loop(); });
}

// The descriptors are closed only after the join, because loop() polls them until it sees m_stop.
// It closes the relayed sockets itself on its way out.
CuttingProxy::~CuttingProxy()
{
    {
        std::lock_guard lock(m_mutex);
        m_stop = true;
    }
    wake();
    m_thread.join();
    ::close(m_listener);
    ::close(m_wakeRead);
    ::close(m_wakeWrite);
}

db::ServerSettings CuttingProxy::through(db::ServerSettings settings) const
{
    settings.server = QStringLiteral("127.0.0.1");
    settings.port = m_port;
    return settings;
}

void CuttingProxy::cutAt(Cut how, unsigned char command, const QByteArray& textStart)
{
    std::lock_guard lock(m_mutex);
    m_armed = Armed{true, how, command, textStart, 0};
}

// Command -1 makes matches() count commands instead of comparing them. Arming again replaces an
// earlier cut and its count.
void CuttingProxy::cutAtCommand(Cut how, int n)
{
    std::lock_guard lock(m_mutex);
    m_armed = Armed{true, how, -1, {}, n};
}

void CuttingProxy::disarm()
{
    std::lock_guard lock(m_mutex);
    m_armed = {};
}

void CuttingProxy::releaseHeld()
{
    std::unique_lock lock(m_mutex);
    m_releaseHeld = true;
    wake();
    // Waiting lets go of m_mutex, which loop() needs to close the held pairs and clear the flag.
    m_done.wait(lock, [this] { return !m_releaseHeld; });
}

// `packet` holds the header and the first bytes (up to PeekedBytes) of a packet that starts a
// command.
bool CuttingProxy::matches(Armed& armed, const std::vector<unsigned char>& packet)
{
    if (!armed.armed)
        return false;
    // The count is shared by all connections: with n = 3 it goes to 2, then 1, then 0, and the
    // third command is cut.
    if (armed.command < 0)
        return --armed.countdown <= 0;
    // Needs a body of at least one byte, which loop() checks. The command is at index 4, after the
    // header, and its text starts at 5. Of 64 peeked bytes 63 are text, so a longer textStart
    // can't match; an empty one matches any text.
    if (packet[4] != armed.command)
        return false;
    const QByteArray text(reinterpret_cast<const char*>(packet.data()) + 5, qsizetype(packet.size()) - 5);
    return text.startsWith(armed.textStart);
}

void CuttingProxy::closeAll()
{
    std::unique_lock lock(m_mutex);
    m_closeAll = true;
    wake();
    m_done.wait(lock, [this] { return !m_closeAll; });
}

void CuttingProxy::wake()
{
    const char byte = 1;
    while (::write(m_wakeWrite, &byte, 1) < 0 && errno == EINTR) {
    }
}

void CuttingProxy::loop()
{
    std::vector<Pair> pairs;
    std::vector<Pair> held;   // left open by a Hold, neither side read
    char buffer[65536];
    for (;;) {
        {
            // A flag set just after this check isn't lost: its byte stays in the pipe and makes
            // the coming poll() return at once.
            std::lock_guard lock(m_mutex);
            if (m_stop)
                break;
            if (m_closeAll) {
                for (Pair& p : pairs)
                    p.close();
                pairs.clear();
                m_closeAll = false;
                m_done.notify_all();
            }
            if (m_releaseHeld) {
                for (Pair& p : held)
                    p.close();
                held.clear();
                m_releaseHeld = false;
                m_done.notify_all();
            }
        }
        // Slots 0 and 1 are the pipe and the listener; pair i has its client at 2 + 2i and its
        // server at 3 + 2i. Held pairs get no slot, so nothing is read from them.
        std::vector<pollfd> fds;
        fds.push_back({m_wakeRead, POLLIN, 0});
        fds.push_back({m_listener, POLLIN, 0});
        for (const Pair& p : pairs) {
            fds.push_back({p.client, POLLIN, 0});
            fds.push_back({p.server, POLLIN, 0});
        }
        if (::poll(fds.data(), nfds_t(fds.size()), -1) < 0) {
            if (errno == EINTR)
                continue;
            break;
        }
        if (fds[0].revents) {
            char drain[64];
            while (::read(m_wakeRead, drain, sizeof drain) == sizeof drain) {
            }
        }
        if (fds[1].revents & POLLIN) {
            const int client = ::accept4(m_listener, nullptr, nullptr, SOCK_CLOEXEC);
            if (client >= 0 && m_refuse) {
                ::close(client);
            } else if (client >= 0) {
                Pair p;
                p.client = client;
                p.server = connectToServer(m_serverSocket);
                if (p.server < 0)
                    p.close();
                else
                    pairs.push_back(std::move(p));
                ++m_accepted;
            }
        }
        // A pair accepted in this round has no slot yet. With one polled pair fds has 4 entries,
        // so i = 1 fails 5 < 4 and waits for the next round.
        for (size_t i = 0; i < pairs.size() && 2 + 2 * i + 1 < fds.size(); ++i) {
            Pair& p = pairs[i];
            const pollfd& fromClient = fds[2 + 2 * i];
            const pollfd& fromServer = fds[2 + 2 * i + 1];
            if (fromServer.revents) {
                const ssize_t n = ::recv(p.server, buffer, sizeof buffer, 0);
                if (n <= 0 || p.cutOnReply) {
                    // The server has answered the armed command (or gone): the client never
                    // hears the answer.
                    if (n > 0) {
                        // Counted before the close, so a client that notices the loss already
                        // finds it in connectionsCut(). A server that left without answering isn't
                        // counted.
                        ++m_cut;
                        if (m_refuseAfterCut)
                            m_refuse = true;
                    }
                    p.close();
                    continue;
                }
                if (!sendAll(p.client, buffer, size_t(n))) {
                    p.close();
                    continue;
                }
            }
            if (fromClient.revents) {
                const ssize_t n = ::recv(p.client, buffer, sizeof buffer, 0);
                if (n <= 0) {
                    p.close();
                    continue;
                }
                // Follow the packet framing to find where each command starts.
                std::optional<Cut> cut;
                // packetLeft and head are kept in the Pair, so a packet may be split over several
                // reads, even inside its header.
                for (ssize_t k = 0; k < n;) {
                    if (p.packetLeft > 0) {
                        const size_t take = std::min(p.packetLeft, size_t(n - k));
                        p.packetLeft -= take;
                        k += ssize_t(take);
                        continue;
                    }
                    p.head.push_back(static_cast<unsigned char>(buffer[k++]));
                    if (p.head.size() < 4)
                        continue;
                    // The low byte comes first: 05 01 00 gives 5 + 256 = 261. Such a packet is
                    // judged once head has 4 + 64 = 68 bytes, and packetLeft then skips the other
                    // 261 - 64 = 197. A shorter packet is judged when it is complete.
                    const size_t length = size_t(p.head[0]) | size_t(p.head[1]) << 8
                                          | size_t(p.head[2]) << 16;
                    if (p.head.size() < 4 + std::min(length, PeekedBytes))
                        continue;
                    if (length > 0 && p.head[3] == 0) {
                        std::lock_guard lock(m_mutex);
                        if (matches(m_armed, p.head)) {
                            cut = m_armed.how;
                            m_armed = {};
                        }
                    }
                    p.packetLeft = length - (p.head.size() - 4);
                    p.head.clear();
                }
                if (cut == Cut::AfterReply) {
                    p.cutOnReply = true;
                } else if (cut) {
                    ++m_cut;
                    if (m_refuseAfterCut)
                        m_refuse = true;
                    // Moves the sockets to held and leaves -1 for both in p, so the close() below
                    // does nothing and the emptied pair is removed after the loop.
                    if (cut == Cut::Hold)
                        held.push_back(std::exchange(p, Pair{}));
                    p.close();
                    continue;
                }
                if (!sendAll(p.server, buffer, size_t(n)))
                    p.close();
            }
        }
        // Closed pairs are removed only here, since erasing them inside the loop would shift the
        // pairs away from their slots in fds.
        std::erase_if(pairs, [](const Pair& p) { return p.client < 0; });
    }
    for (Pair& p : pairs)
        p.close();
    for (Pair& p : held)
        p.close();
}

} // namespace testsupport
