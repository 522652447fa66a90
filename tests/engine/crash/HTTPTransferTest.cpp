// The HTTP transfer against a server on the loopback interface: response
// forms, failures, abort, and demo recording and playback of its results.
#include "engine/crash/DemoChannel.h"
#include "engine/crash/HTTPTransfer.h"
#include "tests/engine/crash/LoopbackServer.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

namespace Jorl {
namespace {

using Testing::LoopbackServer;
using Clock = std::chrono::steady_clock;

// Carries no Content-Length, so the loopback server reads it up to the blank line.
const std::string kRequest = "GET /x HTTP/1.1\r\nHost: test\r\nConnection: close\r\n\r\n";

// Polls until the transfer has a result; RESULT_RUNNING after 10 s.
int WaitForResult(HTTPTransfer& t)
{
    // The deadline keeps a stuck transfer from hanging the test; the caller then sees
    // RESULT_RUNNING and its expectation fails instead.
    auto deadline = Clock::now() + std::chrono::seconds(10);
    int result;
    while ((result = t.GetResultCode()) == HTTPTransfer::RESULT_RUNNING && Clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    return result;
}

// The port comes from the server, which lets the system pick a free one.
std::string Url(const LoopbackServer& server, const std::string& path = "/x")
{
    return "http://127.0.0.1:" + std::to_string(server.Port()) + path;
}

TEST(HTTPTransferTest, SplitsUrls)
{
    struct Case {
        const char* mUrl;
        const char* mHost;
        int mPort;
        const char* mPath;
    };
    const Case cases[] = {
        {"example.com", "example.com", 80, "/"},
        {"example.com:8080", "example.com", 8080, "/"},
        {"http://example.com/a/b?c=1", "example.com", 80, "/a/b?c=1"},
        {"http://h:81/x", "h", 81, "/x"},
        {"//h/p", "h", 80, "/p"},
        {"http://h:99999/", "h", 0, "/"},
        {"http://h:/", "h", 0, "/"},
    };
    for (const Case& c : cases) {
        HTTPTransfer t;
        int id = t.GetRequestId();
        t.PrepareUrl(c.mUrl);
        EXPECT_EQ(t.GetHost(), c.mHost) << c.mUrl;
        EXPECT_EQ(t.GetPort(), c.mPort) << c.mUrl;
        EXPECT_EQ(t.GetPath(), c.mPath) << c.mUrl;
        EXPECT_EQ(t.GetUrl(), c.mUrl);
        // Preparing a URL alone already reports the transfer as running, and Reset returns it to
        // idle and clears the URL.
        EXPECT_EQ(t.GetResultCode(), HTTPTransfer::RESULT_RUNNING);
        EXPECT_GT(t.GetRequestId(), id); // a reset and the URL each take a new id
        t.Reset();
        EXPECT_EQ(t.GetResultCode(), HTTPTransfer::RESULT_IDLE);
        EXPECT_EQ(t.GetUrl(), "");
    }
}

// The HoldOpen cases finish from the length, the last chunk or the status alone; if the transfer
// waited for the close they would run into WaitForResult's deadline, since the server keeps the
// connection open.
TEST(HTTPTransferTest, ResponsesFromTheServer)
{
    struct Case {
        const char* mName;
        std::vector<std::string> mPieces;
        LoopbackServer::After mAfter;
        int mResult;
        std::string mContent;
    };
    const std::string ok = "HTTP/1.1 200 OK\r\n";
    const Case cases[] = {
        {"sized", {ok + "Content-Length: 5\r\n\r\nhelloEXTRAEXTRA"}, LoopbackServer::After::Close, 0, "hello"},
        // The length ends the body: no need to wait for the close.
        {"sized_held_open", {ok + "Content-Length: 5\r\n\r\nhel", "lo"}, LoopbackServer::After::HoldOpen, 0, "hello"},
        {"zero_length_held_open", {ok + "Content-Length: 0\r\n\r\n"}, LoopbackServer::After::HoldOpen, 0, ""},
        {"lower_case_length", {ok + "content-length: 2\r\n\r\nab"}, LoopbackServer::After::HoldOpen, 0, "ab"},
        {"chunked", {ok + "Transfer-Encoding: chunked\r\n\r\n4\r\nWi", "ki\r\n5\r\npedia\r\n0\r\n\r\n"},
         LoopbackServer::After::HoldOpen, 0, "Wikipedia"},
        {"close_delimited", {"HTTP/1.0 200 OK\r\n\r\nuntil ", "the end"}, LoopbackServer::After::Close, 0, "until the end"},
        {"not_found", {"HTTP/1.1 404 Not Found\r\n\r\n"}, LoopbackServer::After::HoldOpen, 3, ""},
        {"server_error", {"HTTP/1.1 500 Internal\r\n\r\n"}, LoopbackServer::After::HoldOpen, 4, ""},
        {"sized_truncated", {ok + "Content-Length: 10\r\n\r\nabcd"}, LoopbackServer::After::Close, 6, "abcd"},
        {"chunked_truncated", {ok + "Transfer-Encoding: chunked\r\n\r\n9\r\nabc"}, LoopbackServer::After::Close, 6, "abc"},
        {"no_status_line", {"garbage\r\n\r\nbody"}, LoopbackServer::After::Close, 4, ""},
        {"empty_answer", {}, LoopbackServer::After::Close, 4, ""},
        {"bad_chunk_size", {ok + "Transfer-Encoding: chunked\r\n\r\nxyz\r\n"}, LoopbackServer::After::HoldOpen, 6, ""},
    };
    for (const Case& c : cases) {
        // One server per case; its destructor at the end of each pass stops and joins its thread.
        LoopbackServer server(c.mPieces, c.mAfter);
        HTTPTransfer t;
        t.SendRequest(Url(server), kRequest);
        EXPECT_EQ(WaitForResult(t), c.mResult) << c.mName;
        if (c.mResult == 0 || c.mResult == 6) {
            EXPECT_EQ(t.GetContent(), c.mContent) << c.mName;
        }
    }
}

TEST(HTTPTransferTest, SendsTheRequestUnchanged)
{
    LoopbackServer server({"HTTP/1.1 200 OK\r\nContent-Length: 2\r\n\r\nok"});
    std::string body(10000, 'b'); // more than one send
    std::string request = "POST /grandel_error.php HTTP/1.1\r\nHost: wherever\r\nContent-Length: 10000\r\n\r\n" + body;
    HTTPTransfer t;
    // The URL only chooses where to connect: its path differs from the request line, and the
    // request must still arrive exactly as given.
    t.SendRequest(Url(server, "/ignored/path"), request);
    ASSERT_EQ(WaitForResult(t), HTTPTransfer::RESULT_DONE);
    // The server keeps everything up to its Content-Length, so equality shows no byte was added,
    // dropped or changed across the several sends.
    EXPECT_EQ(server.Request(), request);
    EXPECT_EQ(t.GetContent(), "ok");
    EXPECT_EQ(t.GetContentLength(), 2);
    t.WaitFinished();
}

TEST(HTTPTransferTest, AbortWhileWaitingForTheServer)
{
    // With answer set to false the server reads the request, sends nothing and keeps the
    // connection open.
    LoopbackServer server({}, LoopbackServer::After::HoldOpen, false);
    HTTPTransfer t;
    t.SendRequest(Url(server), kRequest);
    auto deadline = Clock::now() + std::chrono::seconds(30);
    // Waiting until the server holds the request makes the abort arrive while the transfer is
    // waiting for a response.
    while (server.Request().empty() && Clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    EXPECT_EQ(t.GetResultCode(), HTTPTransfer::RESULT_RUNNING);
    auto start = Clock::now();
    t.RequestAbort();
    EXPECT_EQ(WaitForResult(t), HTTPTransfer::RESULT_ABORTED);
    // Noticed within one readiness wait (100 ms); the bound only has to tell
    // that from a wait on the held connection, on a loaded machine too.
    EXPECT_LT(Clock::now() - start, std::chrono::seconds(10));
}

// Reset on a running transfer takes it to idle at once, without waiting for the held connection.
TEST(HTTPTransferTest, ResetAbortsARunningTransfer)
{
    LoopbackServer server({}, LoopbackServer::After::HoldOpen, false);
    HTTPTransfer t;
    t.SendRequest(Url(server), kRequest);
    t.Reset();
    EXPECT_EQ(t.GetResultCode(), HTTPTransfer::RESULT_IDLE);
}

TEST(HTTPTransferTest, ConnectionFailures)
{
    // A port nothing listens on: bind one, then let it go.
    int probe = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof addr;
    // addr is value-initialised, so sin_port is 0 and the system picks the port that getsockname
    // then reads back.
    ASSERT_EQ(bind(probe, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
    ASSERT_EQ(getsockname(probe, reinterpret_cast<sockaddr*>(&addr), &length), 0);
    int freePort = ntohs(addr.sin_port);
    close(probe);

    HTTPTransfer t;
    t.SendRequest("http://127.0.0.1:" + std::to_string(freePort) + "/", kRequest);
    EXPECT_EQ(WaitForResult(t), HTTPTransfer::RESULT_CONNECT_FAILED);
    // The same transfer is sent a second request, and an empty host is reported as not found.
    t.SendRequest("http://:80/", kRequest);
    EXPECT_EQ(WaitForResult(t), HTTPTransfer::RESULT_HOST_NOT_FOUND);
}

// A system at its limit gives no thread: the transfer fails at once, with
// nothing sent, and the caller's wait ends.
TEST(HTTPTransferTest, WithoutAThreadTheTransferFailsAtOnce)
{
    LoopbackServer server({"HTTP/1.1 200 OK\r\n\r\n"});
    HTTPTransfer t;
    // Thread starts are refused only around SendRequest; the server's own thread started earlier
    // in its constructor, and the flag is cleared before any other thread is needed.
    Platform::SetThreadStartsRefusedForTests(true);
    t.SendRequest(Url(server), kRequest);
    Platform::SetThreadStartsRefusedForTests(false);
    t.WaitFinished();
    EXPECT_EQ(t.GetResultCode(), HTTPTransfer::RESULT_SOCKET_ERROR);
    // No connection was ever accepted, so nothing was sent.
    EXPECT_EQ(server.Connections(), 0);
    // The next request has a thread again.
    t.SendRequest(Url(server), kRequest);
    EXPECT_EQ(WaitForResult(t), HTTPTransfer::RESULT_DONE);
}

TEST(HTTPTransferTest, RefusesHttpsWithoutConnecting)
{
    LoopbackServer server({"HTTP/1.1 200 OK\r\n\r\n"});
    HTTPTransfer t;
    t.SendRequest("https://127.0.0.1:" + std::to_string(server.Port()) + "/", kRequest);
    EXPECT_EQ(WaitForResult(t), HTTPTransfer::RESULT_CONNECT_FAILED);
    // The pause gives a late connection time to show up in the count.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_EQ(server.Connections(), 0);
}

// The demo stream as the application keeps it: 4-bit update deltas with
// filler records, the short flag, and 1- or 5-bit commands.
class FakeDemo : public DemoChannel {
public:
    bool mRecording = false;
    bool mPlaying = false;
    int mUpdate = 0;
    Buffer mBuffer;

    bool IsRecordingDemo() override { return mRecording; }
    bool IsPlayingDemo() override { return mPlaying; }
    Buffer& GetDemoBuffer() override { return mBuffer; }
    // A 4-bit delta holds at most 15, so larger gaps are bridged by long filler records carrying
    // 15 each: a delta of 40 writes two fillers, then 10.
    void WriteDemoRecordHeader() override
    {
        int delta = mUpdate - mLastUpdate;
        while (delta > 15) {
            mBuffer.WriteBits(15, 4);
            mBuffer.WriteBits(0, 1);
            mBuffer.WriteBits(kDemoCommandFiller, 5);
            mLastUpdate += 15;
            delta -= 15;
        }
        mBuffer.WriteBits(delta, 4);
        mLastUpdate = mUpdate;
    }
    // A header is read once and kept until ConsumeDemoRecord, so repeated calls at one update do
    // not move the stream; it answers true only when that record belongs to the current update,
    // and false at the end of the buffer.
    bool ReadDemoRecordHeader() override
    {
        if (mNeedHeader) {
            if (mBuffer.AtEnd())
                return false;
            mLastUpdate += mBuffer.ReadBits(4, false);
            mShort = mBuffer.ReadBits(1, false) != 0;
            mCommand = mBuffer.ReadBits(mShort ? 1 : 5, false);
            mNeedHeader = false;
        }
        return mUpdate == mLastUpdate;
    }
    bool IsDemoShortRecord() override { return mShort; }
    int GetDemoCommand() override { return mCommand; }
    void ConsumeDemoRecord() override { mNeedHeader = true; }
    void WriteDemoFile() override {}
    std::string GetDemoFileName() override { return "fake.dmo"; }
    void StopDemo() override { mRecording = mPlaying = false; }

    // What the main loop does at each update: records nobody else reads
    // (fillers) are passed over.
    void SkipFillers()
    {
        // Stops at the first record that is short, carries another command, or belongs to a later
        // update.
        while (ReadDemoRecordHeader() && !mShort && mCommand == kDemoCommandFiller)
            ConsumeDemoRecord();
    }

private:
    // Tracks the last update written when recording and the sum of the deltas read so far when
    // playing.
    int mLastUpdate = 0;
    bool mNeedHeader = true;
    bool mShort = false;
    int mCommand = 0;
};

// Installs a demo channel for one scope and clears it on exit, so no later transfer reaches a
// destroyed FakeDemo.
class ScopedDemo {
public:
    explicit ScopedDemo(DemoChannel* d) { SetDemoChannel(d); }
    ~ScopedDemo() { SetDemoChannel(nullptr); }
};

TEST(HTTPTransferTest, DemoRecordsAndReplaysResults)
{
    FakeDemo recording;
    recording.mRecording = true;
    std::vector<int> recorded;
    int requestId = 0;
    {
        ScopedDemo scope(&recording);
        LoopbackServer server({"HTTP/1.1 200 OK\r\nContent-Length: 5\r\n\r\nhello"});
        // Gating holds the answer until the first release, which comes only after a poll has
        // recorded the running result.
        server.Gate(); // at least one poll sees the transfer running
        HTTPTransfer t;
        t.SendRequest(Url(server), kRequest);
        requestId = t.GetRequestId();
        auto deadline = Clock::now() + std::chrono::seconds(10);
        for (;;) {
            int r = t.GetResultCode();
            recorded.push_back(r);
            if (r != HTTPTransfer::RESULT_RUNNING || Clock::now() > deadline)
                break;
            // Each poll is its own update, so every record after the first carries a delta of 1.
            ++recording.mUpdate;
            server.Release();
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        ASSERT_EQ(recorded.back(), HTTPTransfer::RESULT_DONE);
    }

    // Two records: "running" with no content, then the result with it.
    Buffer stream = recording.mBuffer;
    stream.SeekFront();
    std::vector<std::pair<int, std::string>> records;
    // Ten bits is one record header: 4 bits of delta, 1 short flag and a 5-bit command; each HTTP
    // result record then holds the request id, the result byte and the content string.
    while (stream.GetDataBitSize() - stream.GetReadBitPos() >= 10) {
        stream.ReadBits(4, false); // update delta
        ASSERT_EQ(stream.ReadBits(1, false), 0); // long record
        int command = stream.ReadBits(5, false);
        if (command == kDemoCommandFiller)
            continue;
        ASSERT_EQ(command, kDemoCommandHttpResult);
        EXPECT_EQ(stream.ReadLong(), requestId);
        int result = stream.ReadByte();
        records.push_back({result, stream.ReadString()});
    }
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(records[0], std::make_pair(2, std::string()));
    EXPECT_EQ(records[1], std::make_pair(0, std::string("hello")));

    // Playback: the same results at the same updates, without any network.
    FakeDemo playing;
    playing.mPlaying = true;
    playing.mBuffer.SetData(recording.mBuffer.GetData(), recording.mBuffer.GetDataLen());
    ScopedDemo scope(&playing);
    // Ids run on from here: other takes requestId - 3 at construction, and t's construction, reset
    // and URL take requestId - 2, - 1 and requestId, which makes t match the recorded records.
    HTTPTransfer::SetNextRequestId(requestId - 3);
    HTTPTransfer other; // another id: it must leave the records alone
    // Construction, the reset and the URL each take an id.
    HTTPTransfer t;
    t.SendRequest("http://127.0.0.1:1/", kRequest);
    ASSERT_EQ(t.GetRequestId(), requestId);
    std::vector<int> replayed;
    // Each playback update polls like the recording did; other polls first, and replayed matching
    // recorded shows it consumed none of t's records.
    for (size_t update = 0; update < recorded.size(); ++update) {
        playing.mUpdate = int(update);
        playing.SkipFillers();
        other.GetResultCode();
        replayed.push_back(t.GetResultCode());
    }
    EXPECT_EQ(replayed, recorded);
    EXPECT_EQ(t.GetContent(), "hello");
    t.WaitFinished(); // the demo ended the wait
}

} // namespace
} // namespace Jorl
