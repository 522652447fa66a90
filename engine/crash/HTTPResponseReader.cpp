/*
 * Parses an HTTP response in pieces. Feed appends the bytes, runs Parse and then drops what Parse
 * consumed, so mText holds only unparsed text. Parse loops over flags for the status line, the
 * headers, chunk-size lines, chunk data and chunk terminators, and returns when the input runs
 * out. Close settles a response still reading when the connection ends. Finish is the only place
 * that sets the state, and after it Feed and Close just return that state.
 */
#include "engine/crash/HTTPResponseReader.h"

#include "engine/util/StringUtil.h"

#include <algorithm>

namespace Jorl {
namespace {

// A whole decimal number of at most nine digits.
bool ParseLength(const std::string& text, int64_t& value)
{
    // Nine digits keep the value below one billion, so it fits the int kept as the Content-Length;
    // an empty text or any non-digit, as in "12a", fails.
    if (text.empty() || text.size() > 9)
        return false;
    value = 0;
    for (char c : text) {
        if (c < '0' || c > '9')
            return false;
        value = value * 10 + (c - '0');
    }
    return true;
}

// A chunk size: hexadecimal, with any chunk extension after ';' left out.
bool ParseChunkSize(const std::string& line, int64_t& value)
{
    // Example: "1a; name=v" keeps "1a" and gives 26; fifteen hex digits at most keep the value
    // below 2^60, so int64_t cannot overflow.
    std::string text = TrimString(line.substr(0, line.find(';')));
    if (text.empty() || text.size() > 15)
        return false;
    value = 0;
    for (char c : text) {
        int d = (c >= '0' && c <= '9') ? c - '0' : (c >= 'A' && c <= 'F') ? c - 'A' + 10 : (c >= 'a' && c <= 'f') ? c - 'a' + 10 : -1;
        if (d < 0)
            return false;
        value = value * 16 + d;
    }
    return true;
}

} // namespace

HTTPResponseReader::State HTTPResponseReader::Finish(int result)
{
    mResult = result;
    mState = result == 0 ? State::Done : State::Failed;
    return mState;
}

bool HTTPResponseReader::TakeLine(std::string& line)
{
    // Lines arrive in pieces: search only what has not been searched yet.
    size_t eol = mText.find("\r\n", std::max(mPos, mSearchFrom));
    if (eol == std::string::npos) {
        // No line end yet: the next search resumes at the last byte, so a "\r" ending this piece
        // still pairs with a "\n" in the next one.
        mSearchFrom = mText.empty() ? 0 : mText.size() - 1;
        return false;
    }
    line.assign(mText, mPos, eol - mPos);
    mPos = eol + 2;
    mSearchFrom = mPos;
    return true;
}

HTTPResponseReader::State HTTPResponseReader::Feed(const char* data, size_t size)
{
    if (mState != State::Reading)
        return mState;
    mText.append(data, size);
    State state = Parse();
    // Drops the consumed text so the next Feed parses from the start of mText, and shifts the
    // search mark back by the same amount.
    size_t consumed = std::min(mPos, mText.size());
    mText.erase(0, consumed);
    mPos = 0;
    mSearchFrom = mSearchFrom > consumed ? mSearchFrom - consumed : 0;
    return state;
}

HTTPResponseReader::State HTTPResponseReader::Parse()
{
    std::string line;
    while (mState == State::Reading) {
        size_t available = mText.size() - mPos;
        if (mHeadersPending || (mChunked && !mChunkOpen && !mChunkEndPending)) {
            // Without a whole line, waits for more, unless over 65536 bytes are already pending
            // with no line end, which fails as broken framing (6).
            if (!TakeLine(line))
                return available > kMaxLineLength ? Finish(6) : State::Reading;
        }
        if (mHeadersPending) {
            if (!mStatusSeen) {
                if (line.rfind("HTTP/1.", 0) != 0)
                    return Finish(4);
                mStatusSeen = true;
                // The code follows "HTTP/1.x ", so "HTTP/1.1 200 OK" gives "200"; a line of nine
                // characters or fewer gives no code and fails as 4.
                std::string status = line.size() > 9 ? line.substr(9, 3) : std::string();
                if (status == "404")
                    return Finish(3);
                if (status != "200")
                    return Finish(4);
                continue;
            }
            if (line.empty()) {
                mHeadersPending = false;
                // A blank line ends the headers; a non-chunked body with Content-Length 0 is
                // complete at once.
                if (!mChunked && mHasLength && mRemaining == 0)
                    return Finish(0);
                continue;
            }
            // Header names are compared without regard to case, as HTTP
            // has them.
            size_t colon = line.find(':');
            // Lines without a colon are skipped; a later header of the same name overrides an
            // earlier one.
            if (colon == std::string::npos)
                continue;
            std::string name = StringToLower(line.substr(0, colon));
            std::string value = TrimString(line.substr(colon + 1));
            if (name == "transfer-encoding") {
                // Any coding but "identity" counts as chunked, and chunking wins over a
                // Content-Length because the body branch tests mChunked first.
                mChunked = StringToLower(value) != "identity";
            } else if (name == "content-length") {
                int64_t length;
                if (ParseLength(value, length)) {
                    mHasLength = true;
                    mRemaining = length;
                    mContentLength = int(length);
                }
            }
            continue;
        }
        if (mChunked) {
            if (mChunkEndPending) {
                if (available < 2)
                    return State::Reading;
                if (mText.compare(mPos, 2, "\r\n") != 0)
                    return Finish(6);
                mPos += 2;
                mChunkEndPending = false;
                continue;
            }
            if (!mChunkOpen) {
                int64_t size;
                if (!ParseChunkSize(line, size))
                    return Finish(6);
                if (size == 0)
                    return Finish(0); // the last chunk; trailers are not read
                mChunkLeft = size;
                mChunkOpen = true;
                continue;
            }
            size_t take = size_t(std::min<int64_t>(mChunkLeft, int64_t(available)));
            if (take == 0)
                return State::Reading;
            mContent.append(mText, mPos, take);
            mPos += take;
            mChunkLeft -= int64_t(take);
            if (mChunkLeft == 0) {
                mChunkOpen = false;
                mChunkEndPending = true;
            }
            continue;
        }
        if (!mHasLength) {
            mContent.append(mText, mPos, available);
            mPos += available;
            return State::Reading;
        }
        size_t take = size_t(std::min<int64_t>(mRemaining, int64_t(available)));
        if (take == 0)
            return State::Reading;
        mContent.append(mText, mPos, take);
        mPos += take;
        mRemaining -= int64_t(take);
        if (mRemaining == 0)
            return Finish(0);
    }
    return mState;
}

HTTPResponseReader::State HTTPResponseReader::Close()
{
    if (mState != State::Reading)
        return mState;
    // No status line before the close fails as 4; unfinished headers, a chunked body without its
    // last chunk, or a length not yet reached fail as 6.
    if (!mStatusSeen)
        return Finish(4);
    if (mHeadersPending || mChunked || mHasLength)
        return Finish(6);
    return Finish(0);
}

} // namespace Jorl
