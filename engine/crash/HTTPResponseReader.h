#pragma once
// Reads an HTTP/1.x response as it arrives: the status line, the
// Content-Length and Transfer-Encoding headers, and a body delimited by its
// length, by chunks or by the end of the connection.
#include <cstddef>
#include <cstdint>
#include <string>

namespace Jorl {

class HTTPResponseReader {
public:
    enum class State { Reading, Done, Failed };
    // Longest status, header or chunk-size line taken.
    static constexpr size_t kMaxLineLength = 65536;

    State Feed(const char* data, size_t size);
    // The connection has closed: a body that needs more than arrived is cut
    // short, which is a failure.
    State Close();
    State GetState() const { return mState; }

    // Once no longer reading: 0 done; 3 status 404; 4 any other status but
    // 200, or no status line at all; 6 a response cut short or with broken
    // chunk framing.
    int GetResultCode() const { return mResult; }
    const std::string& GetContent() const { return mContent; }
    std::string TakeContent() { return std::move(mContent); }
    // The Content-Length header's value, 0 when none.
    int GetContentLength() const { return mContentLength; }

private:
    State Parse();
    State Finish(int result);
    bool TakeLine(std::string& line);

    std::string mText; // received, not yet consumed
    size_t mPos = 0;
    size_t mSearchFrom = 0; // no line end before this in mText
    State mState = State::Reading;
    int mResult = 2;
    bool mStatusSeen = false;
    bool mHeadersPending = true;
    bool mChunked = false;
    bool mHasLength = false;
    bool mChunkOpen = false;
    bool mChunkEndPending = false;
    int64_t mRemaining = 0;
    int64_t mChunkLeft = 0;
    int mContentLength = 0;
    std::string mContent;
};

} // namespace Jorl
