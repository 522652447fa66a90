#pragma once
// One HTTP request at a time on a worker thread of its own. The caller
// gives the whole request text; the transfer connects to the host the URL
// names, sends the text unchanged and reads the response, and the caller
// polls for the result. Results take part in demo recording and playback
// through the registered DemoChannel: recorded while recording; while
// playing back no network is used and the results come from the demo.
//
// Plain TCP only: an "https://" URL is refused (result 8) rather than sent
// in the clear.
#include "engine/platform/net/Sockets.h"
#include "engine/platform/system/Threads.h"

#include <atomic>
#include <string>

namespace Jorl {

class HTTPTransfer {
public:
    enum Result {
        RESULT_DONE = 0,           // the content holds the body
        RESULT_IDLE = 1,           // nothing started since construction or Reset
        RESULT_RUNNING = 2,
        RESULT_NOT_FOUND = 3,      // status 404
        RESULT_HTTP_ERROR = 4,     // any other status but 200, or none
        RESULT_ABORTED = 5,
        RESULT_SOCKET_ERROR = 6,   // no socket, a failed wait, a broken or cut-short response
        RESULT_HOST_NOT_FOUND = 7,
        RESULT_CONNECT_FAILED = 8,
        RESULT_SEND_FAILED = 9,
    };

    HTTPTransfer();
    virtual ~HTTPTransfer();
    HTTPTransfer(const HTTPTransfer&) = delete;
    HTTPTransfer& operator=(const HTTPTransfer&) = delete;

    void SendRequest(const std::string& url, const std::string& request);
    // Resets and splits the URL into host, port (80 by default) and path.
    void PrepareUrl(const std::string& url);
    void StartThread();
    void RequestAbort();
    // Aborts and waits for a running worker, then goes back to idle.
    void Reset();
    // Waits until the worker has finished (or, playing back, until the
    // demo gave the final result).
    void WaitFinished();
    int GetResultCode();

    // Read these once the result has left RESULT_RUNNING.
    const std::string& GetContent() const { return mContent; }
    int GetContentLength() const { return mContentLength; }

    const std::string& GetUrl() const { return mUrl; }
    const std::string& GetHost() const { return mHost; }
    int GetPort() const { return mPort; }
    const std::string& GetPath() const { return mPath; }
    int GetRequestId() const { return mRequestId; }

    // The id the next transfer, Reset or URL takes; lets a test replay a
    // recording inside the process that made it.
    static void SetNextRequestId(int id);

private:
    static void ThreadProc(HTTPTransfer* transfer);
    void PerformTransfer();
    bool WaitSocket(bool read, bool write);
    void SetResult(int code);
    void SyncDemoResult();
    void JoinWorker();

    int mRequestId;
    Platform::SocketHandle mSocket = Platform::kNoSocket;
    std::string mRequest;
    std::string mUrl;
    std::string mHost;
    int mPort = 80;
    std::string mPath;
    int mContentLength = 0;
    std::string mContent;
    std::atomic<bool> mWaiting{false};
    std::atomic<bool> mThreadRunning{false};
    std::atomic<bool> mStop{false};
    std::atomic<bool> mAbortRequested{false};
    // Published by the worker once, after the content, when it ends.
    std::atomic<int> mResult{RESULT_IDLE};
    int mOutcome = RESULT_RUNNING; // the worker's own until it publishes
    int mSyncedResult = RESULT_IDLE;
    Platform::Thread mThread;
};

} // namespace Jorl
