/*
 * Thin POSIX wrappers for IPv4 TCP client sockets. They cover non-blocking, close-on-exec sockets,
 * name resolution, connect, poll-based waiting, and send and receive calls that retry when
 * interrupted. A connect is expected to go through ConnectSocket, then WaitSocket with write set
 * until Ready or Error. After that, SendSocket and ReceiveSocket return -2 when the socket would
 * block and -1 on error.
 */
#include "engine/platform/net/Sockets.h"

#include <arpa/inet.h>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace Jorl::Platform {

SocketHandle CreateTcpSocket()
{
    int s = socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, IPPROTO_TCP);
    return s >= 0 ? s : kNoSocket;
}

void CloseSocket(SocketHandle socket)
{
    if (socket != kNoSocket)
        close(socket);
}

// Dotted literals are parsed without a lookup; otherwise the first IPv4 result of getaddrinfo is
// used. The address is in network byte order and stays 0 on failure.
bool ResolveHostIPv4(const std::string& host, uint32_t& address)
{
    address = 0;
    if (host.empty())
        return false;
    in_addr dotted{};
    if (inet_pton(AF_INET, host.c_str(), &dotted) == 1) {
        address = dotted.s_addr;
        return true;
    }
    addrinfo hints{};
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    if (getaddrinfo(host.c_str(), nullptr, &hints, &found) != 0 || !found)
        return false;
    bool ok = false;
    for (addrinfo* a = found; a; a = a->ai_next) {
        if (a->ai_family == AF_INET && a->ai_addrlen >= sizeof(sockaddr_in)) {
            address = reinterpret_cast<const sockaddr_in*>(a->ai_addr)->sin_addr.s_addr;
            ok = true;
            break;
        }
    }
    freeaddrinfo(found);
    return ok;
}

ConnectResult ConnectSocket(SocketHandle socket, uint32_t address, uint16_t port)
{
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(port);
    // The address is taken in network byte order, as ResolveHostIPv4 gives it, while the port is
    // converted here.
    to.sin_addr.s_addr = address;
    for (;;) {
        if (connect(socket, reinterpret_cast<const sockaddr*>(&to), sizeof to) == 0)
            return ConnectResult::Connected;
        if (errno == EINTR)
            continue;
        // On a non-blocking socket a pending connect reports InProgress, and its outcome is learnt
        // from WaitSocket with write set.
        return errno == EINPROGRESS ? ConnectResult::InProgress : ConnectResult::Failed;
    }
}

SocketWait WaitSocket(SocketHandle socket, bool read, bool write, int timeoutMs)
{
    pollfd p{socket, short((read ? POLLIN : 0) | (write ? POLLOUT : 0)), 0};
    int n = poll(&p, 1, timeoutMs);
    // An interrupted poll counts as a timeout, so the caller simply waits again.
    if (n < 0)
        return errno == EINTR ? SocketWait::Timeout : SocketWait::Error;
    if (n == 0)
        return SocketWait::Timeout;
    if (p.revents & (POLLERR | POLLNVAL))
        return SocketWait::Error;
    if (write && (p.revents & POLLOUT)) {
        // Writable also ends a connection attempt; see whether it worked.
        int error = 0;
        socklen_t length = sizeof error;
        if (getsockopt(socket, SOL_SOCKET, SO_ERROR, &error, &length) != 0 || error != 0)
            return SocketWait::Error;
        return SocketWait::Ready;
    }
    // A hangup with read interest counts as Ready, so the next receive returns 0 and the caller
    // sees the close.
    if (read && (p.revents & (POLLIN | POLLHUP)))
        return SocketWait::Ready;
    // A hangup with only write interest is an error.
    if (p.revents & POLLHUP)
        return SocketWait::Error;
    return SocketWait::Timeout;
}

int SendSocket(SocketHandle socket, const char* data, size_t size)
{
    for (;;) {
        // No SIGPIPE when the peer has gone: that is a send failure here.
        ssize_t n = send(socket, data, size < (1u << 30) ? size : (1u << 30), MSG_NOSIGNAL);
        if (n >= 0)
            return int(n);
        if (errno == EINTR)
            continue;
        return errno == EAGAIN || errno == EWOULDBLOCK ? -2 : -1;
    }
}

int ReceiveSocket(SocketHandle socket, char* data, size_t size)
{
    for (;;) {
        ssize_t n = recv(socket, data, size, 0);
        // A result of 0 means the peer closed the connection.
        if (n >= 0)
            return int(n);
        if (errno == EINTR)
            continue;
        return errno == EAGAIN || errno == EWOULDBLOCK ? -2 : -1;
    }
}

} // namespace Jorl::Platform
