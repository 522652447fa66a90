/*
 * Runs each HTTP request on a worker thread of its own. PrepareUrl resets the transfer and splits
 * the URL, and StartThread launches PerformTransfer. That worker connects, sends the request text,
 * feeds the reply to an HTTPResponseReader and publishes mResult only after the content. The
 * caller polls GetResultCode or blocks in WaitFinished, and both go through SyncDemoResult. When
 * recording, it writes each change of the result into the demo; when playing back, it takes the
 * result and content from demo records matched by request id. The stop and abort flags let Reset
 * and the destructor end a running worker.
 */
#include "engine/crash/HTTPTransfer.h"

#include "engine/crash/DemoChannel.h"
#include "engine/crash/HTTPResponseReader.h"
#include "engine/platform/crash/CrashSignals.h"
#include "engine/platform/system/Time.h"
#include "engine/util/StringUtil.h"

namespace Jorl {
namespace {

std::atomic<int> gNextRequestId{1};

int NewRequestId() { return gNextRequestId.fetch_add(1); }

constexpr int kWaitSliceMs = 100;

} // namespace

void HTTPTransfer::SetNextRequestId(int id) { gNextRequestId = id; }

// Each transfer takes its own id, and demo records are matched to a transfer by it.
HTTPTransfer::HTTPTransfer() : mRequestId(NewRequestId()) {}

HTTPTransfer::~HTTPTransfer() { JoinWorker(); }

void HTTPTransfer::JoinWorker()
{
    if (!mThread.Joinable())
        return;
    // Aborting first makes the worker's loops stop within one wait slice, so the join does not
    // wait on the network.
    RequestAbort();
    mThread.Join();
}

void HTTPTransfer::SendRequest(const std::string& url, const std::string& request)
{
    PrepareUrl(url);
    mRequest = request;
    StartThread();
}

void HTTPTransfer::Reset()
{
    JoinWorker();
    mResult = RESULT_IDLE;
    mSyncedResult = RESULT_IDLE;
    mRequestId = NewRequestId();
    mStop = false;
    mAbortRequested = false;
    mWaiting = false;
    mUrl.clear();
    mRequest.clear();
    mPath.clear();
    mContent.clear();
}

void HTTPTransfer::PrepareUrl(const std::string& url)
{
    Reset();
    // Reset has already taken an id and this takes another, so preparing a URL advances the
    // counter by two.
    mRequestId = NewRequestId();
    mUrl = url;
    mStop = false;
    mAbortRequested = false;
    mResult = RESULT_RUNNING;
    mContent.clear();
    mContentLength = 0;
    mPort = 80;

    size_t start = url.find("//");
    start = start == std::string::npos ? 0 : start + 2;
    size_t slash = url.find('/', start);
    if (slash == std::string::npos) {
        mHost = url.substr(start);
        mPath.assign(1, '/');
    } else {
        mHost = url.substr(start, slash - start);
        mPath = url.substr(slash);
    }
    size_t colon = mHost.find(':');
    if (colon != std::string::npos) {
        // The decimal value after the colon; one that is no port gives 0,
        // which no connection reaches.
        int port = 0;
        for (size_t i = colon + 1; i < mHost.size() && mHost[i] >= '0' && mHost[i] <= '9'; ++i)
            port = port > 65535 ? port : port * 10 + (mHost[i] - '0');
        mPort = port > 65535 ? 0 : port;
        mHost.resize(colon);
    }
}

void HTTPTransfer::StartThread()
{
    // Set before the playback check, so WaitFinished also waits for the demo's result.
    mWaiting = true;
    DemoChannel* demo = GetDemoChannel();
    if (demo && demo->IsPlayingDemo())
        return; // the result will come from the demo
    mThread.Join(); // a finished worker
    mOutcome = RESULT_RUNNING;
    mThreadRunning = true;
    if (!mThread.Start("http transfer", [this] { ThreadProc(this); })) {
        // No thread to be had: the transfer fails at once, as one without a
        // socket does, rather than holding the caller for the network.
        mThreadRunning = false;
        mResult = RESULT_SOCKET_ERROR;
        mWaiting = false;
    }
}

void HTTPTransfer::ThreadProc(HTTPTransfer* transfer)
{
    Platform::ThreadCrashStack crashStack;
    transfer->PerformTransfer();
}

void HTTPTransfer::SetResult(int code)
{
    mOutcome = code;
    mStop = true;
}

void HTTPTransfer::RequestAbort()
{
    mAbortRequested = true;
    mStop = true;
}

bool HTTPTransfer::WaitSocket(bool read, bool write)
{
    // Waits in 100 ms slices so a stop is seen within one slice; a stop returns true, and the
    // callers test mStop themselves.
    while (!mStop) {
        switch (Platform::WaitSocket(mSocket, read, write, kWaitSliceMs)) {
        case Platform::SocketWait::Ready:
            return true;
        case Platform::SocketWait::Error:
            SetResult(RESULT_SOCKET_ERROR);
            return false;
        case Platform::SocketWait::Timeout:
            break;
        }
    }
    return true;
}

void HTTPTransfer::PerformTransfer()
{
    mSocket = Platform::CreateTcpSocket();
    // A failed socket sets mStop, so connecting, sending and receiving are all skipped.
    if (mSocket == Platform::kNoSocket)
        SetResult(RESULT_SOCKET_ERROR);

    if (!mStop) {
        uint32_t address = 0;
        if (StringToLower(mUrl.substr(0, 8)) == "https://") {
            SetResult(RESULT_CONNECT_FAILED); // no TLS here: never send it in the clear
        } else if (!Platform::ResolveHostIPv4(mHost, address)) {
            SetResult(RESULT_HOST_NOT_FOUND);
        } else {
            Platform::ConnectResult r = Platform::ConnectSocket(mSocket, address, uint16_t(mPort));
            if (r == Platform::ConnectResult::Failed || (r == Platform::ConnectResult::InProgress && !WaitSocket(false, true)))
                SetResult(RESULT_CONNECT_FAILED);
        }
    }

    size_t sent = 0;
    // A partial send resumes from the bytes already sent; a return of -2 waits again without
    // counting any bytes.
    while (sent < mRequest.size() && !mStop) {
        if (!WaitSocket(false, true) || mStop)
            break;
        int n = Platform::SendSocket(mSocket, mRequest.data() + sent, mRequest.size() - sent);
        if (n == -2)
            continue;
        if (n < 1) {
            SetResult(RESULT_SEND_FAILED);
            break;
        }
        sent += size_t(n);
    }

    HTTPResponseReader reader;
    char buffer[4096];
    while (!mStop) {
        if (!WaitSocket(true, false) || mStop)
            break;
        int n = Platform::ReceiveSocket(mSocket, buffer, sizeof buffer);
        if (n == -2)
            continue;
        if (n < 0) {
            SetResult(RESULT_SOCKET_ERROR);
            break;
        }
        // A zero-byte receive is the end of the connection; the loop ends once the reader is done
        // or has failed.
        if ((n == 0 ? reader.Close() : reader.Feed(buffer, size_t(n))) != HTTPResponseReader::State::Reading)
            break;
    }

    Platform::CloseSocket(mSocket);
    mSocket = Platform::kNoSocket;

    int result = mOutcome;
    // An abort outweighs any other outcome; with no failure set, the reader's code is used, and
    // its codes 0, 3, 4 and 6 match the Result values.
    if (mAbortRequested)
        result = RESULT_ABORTED;
    else if (result == RESULT_RUNNING)
        result = reader.GetState() == HTTPResponseReader::State::Reading ? RESULT_SOCKET_ERROR : reader.GetResultCode();
    mContentLength = reader.GetContentLength();
    mContent = reader.TakeContent();
    mResult = result; // after the content: the caller reads it once this has left 2
    mThreadRunning = false;
    mWaiting = false;
}

void HTTPTransfer::SyncDemoResult()
{
    DemoChannel* demo = GetDemoChannel();
    if (!demo)
        return;
    if (demo->IsPlayingDemo()) {
        if (!demo->ReadDemoRecordHeader() || demo->IsDemoShortRecord() || demo->GetDemoCommand() != kDemoCommandHttpResult)
            return;
        Buffer& buffer = demo->GetDemoBuffer();
        int mark = buffer.GetReadBitPos();
        // The payload is id, result byte and content; a record carrying another id is left unread
        // for that transfer.
        if (buffer.ReadLong() != mRequestId) {
            buffer.SetReadBitPos(mark); // another transfer's record
            return;
        }
        int result = buffer.ReadByte();
        mContent = buffer.ReadString();
        mResult = result;
        mSyncedResult = result;
        demo->ConsumeDemoRecord();
        // A RUNNING record keeps the caller waiting; any other result ends the wait.
        if (result != RESULT_RUNNING)
            mWaiting = false;
    } else if (demo->IsRecordingDemo()) {
        int result = mResult.load();
        // A record is written only when the result changed since the last one, so a poll after
        // starting records RUNNING and a later one records the final result with its content.
        if (result == mSyncedResult)
            return;
        demo->WriteDemoRecordHeader();
        Buffer& buffer = demo->GetDemoBuffer();
        buffer.WriteBits(0, 1);
        buffer.WriteBits(kDemoCommandHttpResult, 5);
        buffer.WriteLong(mRequestId);
        buffer.WriteByte(result);
        buffer.WriteString(result == RESULT_RUNNING ? std::string() : mContent);
        mSyncedResult = result;
    }
}

void HTTPTransfer::WaitFinished()
{
    // Polls every 20 ms, syncing with the demo on each pass so playback can end the wait.
    while (mWaiting) {
        SyncDemoResult();
        if (!mWaiting)
            break;
        Platform::Sleep(20);
    }
}

int HTTPTransfer::GetResultCode()
{
    SyncDemoResult();
    return mResult;
}

} // namespace Jorl
