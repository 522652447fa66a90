/*
 * Serves one scripted HTTP exchange per instance on a background thread, so the transfer tests can
 * drive a real socket. The constructor binds a system-chosen loopback port and starts Serve, which
 * accepts a single connection, reads the request up to its Content-Length, publishes it under
 * mLock, waits out any gate, sends the pieces and then closes or holds the connection. The test
 * thread reads the port, connection count and request while Serve runs, so those fields are atomic
 * or locked. The destructor sets mStop, which every wait loop checks, and then joins the thread.
 */
#pragma once
// A one-connection HTTP server on 127.0.0.1 for the transfer tests: it
// reads a request (headers and a Content-Length body), sends the scripted
// pieces of its answer, then closes, or keeps the connection open until the
// client goes or the server is destroyed. Every wait is bounded.
#include <arpa/inet.h>
#include <atomic>
#include <chrono>
#include <mutex>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <string>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace Jorl::Testing {

class LoopbackServer {
public:
    enum class After { Close, HoldOpen };

    // If any socket step fails, no thread starts and Port stays 0.
    explicit LoopbackServer(std::vector<std::string> pieces, After after = After::Close, bool answer = true)
        : mPieces(std::move(pieces)), mAfter(after), mAnswer(answer)
    {
        mListen = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        addr.sin_port = 0;
        socklen_t length = sizeof addr;
        if (mListen < 0 || bind(mListen, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 || listen(mListen, 4) != 0 ||
            getsockname(mListen, reinterpret_cast<sockaddr*>(&addr), &length) != 0)
            return;
        mPort = ntohs(addr.sin_port);
        mThread = std::thread([this] { Serve(); });
    }

    // mStop is set before the join because every poll loop and the gate loop check it, so the
    // thread leaves within about one 20 ms poll.
    ~LoopbackServer()
    {
        mStop = true;
        if (mThread.joinable())
            mThread.join();
        if (mListen >= 0)
            close(mListen);
    }

    // A gated server answers only once released.
    void Gate() { mGated = true; }
    void Release() { mGated = false; }

    int Port() const { return mPort; }
    int Connections() const { return mConnections; }
    std::string Request()
    {
        std::lock_guard<std::mutex> lock(mLock);
        return mRequest;
    }

private:
    // Polls in 20 ms slices so a stop is noticed; true when the descriptor reports an event, false
    // on stop or a poll error.
    bool WaitFor(int fd, short events)
    {
        while (!mStop) {
            pollfd p{fd, events, 0};
            int n = poll(&p, 1, 20);
            if (n > 0)
                return true;
            if (n < 0)
                return false;
        }
        return false;
    }

    void Serve()
    {
        if (!WaitFor(mListen, POLLIN))
            return;
        int fd = accept4(mListen, nullptr, nullptr, SOCK_CLOEXEC);
        if (fd < 0)
            return;
        ++mConnections;
        int one = 1;
        // Disabling Nagle's algorithm sends each piece without waiting to coalesce it, so split
        // pieces are not held back.
        setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
        std::string request;
        char buffer[4096];
        // npos means the header end has not been seen yet; after that needed becomes header end +
        // 4 + body length, so headers ending at 60 with Content-Length: 10 need 74 bytes.
        size_t needed = std::string::npos;
        while (request.size() < needed && WaitFor(fd, POLLIN)) {
            ssize_t n = recv(fd, buffer, sizeof buffer, 0);
            if (n <= 0)
                break;
            request.append(buffer, size_t(n));
            size_t end = request.find("\r\n\r\n");
            if (end != std::string::npos && needed == std::string::npos) {
                size_t body = 0;
                // The match is case-sensitive and must lie before the header end; 16 is the length
                // of the "Content-Length: " prefix.
                size_t at = request.find("Content-Length: ");
                if (at != std::string::npos && at < end)
                    body = std::stoul(request.substr(at + 16));
                needed = end + 4 + body;
            }
        }
        {
            // The lock pairs with Request(), which reads mRequest from the test thread.
            std::lock_guard<std::mutex> lock(mLock);
            mRequest = request;
        }
        while (mGated && !mStop)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        if (mAnswer)
            for (const std::string& piece : mPieces)
                if (!piece.empty() && send(fd, piece.data(), piece.size(), MSG_NOSIGNAL) < 0)
                    break;
        // A server that does not answer also holds the connection, so the client sees no close
        // while it waits.
        if (mAfter == After::HoldOpen || !mAnswer) {
            // Until the client closes or the test ends.
            while (WaitFor(fd, POLLIN)) {
                if (recv(fd, buffer, sizeof buffer, 0) <= 0)
                    break;
            }
        }
        // Shutting down the write side first sends the end of stream before the descriptor is
        // released.
        shutdown(fd, SHUT_WR);
        close(fd);
    }

    std::vector<std::string> mPieces;
    After mAfter;
    bool mAnswer;
    int mListen = -1;
    int mPort = 0;
    std::atomic<bool> mStop{false};
    std::atomic<bool> mGated{false};
    std::atomic<int> mConnections{0};
    std::mutex mLock;
    std::string mRequest;
    std::thread mThread;
};

} // namespace Jorl::Testing
