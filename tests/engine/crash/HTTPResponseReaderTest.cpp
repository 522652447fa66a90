// The response reader on whole responses and on responses that arrive one
// byte at a time.
#include "engine/crash/HTTPResponseReader.h"

#include <gtest/gtest.h>

#include <string>

namespace Jorl {
namespace {

using State = HTTPResponseReader::State;

// mResult as these cases use it: 0 for a complete body, 2 while still reading, 3 for a 404, 4 for
// a failing or missing status line, and 6 for a body that is cut short or malformed.
struct Case {
    const char* mName;
    std::string mResponse;
    // When set, Check closes the reader after the last byte, which ends bodies delimited by the
    // close.
    bool mCloseAfter; // the server closes once it has sent the response
    int mResult;      // 2 while still reading
    std::string mContent;
};

const std::string kOk = "HTTP/1.1 200 OK\r\n";

// Worth noting among the cases: bytes past Content-Length are dropped; any Transfer-Encoding other
// than identity is read as chunked; a bad or negative Content-Length falls back to reading until
// close; header names and the chunked value match in any case; a chunk must be followed by CR LF.
const Case kCases[] = {
    {"sized", kOk + "Content-Length: 5\r\n\r\nhello", false, 0, "hello"},
    {"sized_extra_ignored", kOk + "Content-Length: 5\r\n\r\nhelloEXTRAEXTRA", false, 0, "hello"},
    {"sized_zero", kOk + "Content-Length: 0\r\n\r\n", false, 0, ""},
    {"chunked", kOk + "Transfer-Encoding: chunked\r\n\r\n4\r\nWiki\r\n5\r\npedia\r\n0\r\n\r\n", false, 0, "Wikipedia"},
    {"chunk_sizes_4_and_0", kOk + "Transfer-Encoding: chunked\r\n\r\n4\r\nabcd\r\n0\r\n", false, 0, "abcd"},
    {"chunk_extension", kOk + "Transfer-Encoding: chunked\r\n\r\n3;name=v\r\nabc\r\n0\r\n\r\n", false, 0, "abc"},
    {"chunk_size_hex_padded", kOk + "Transfer-Encoding: chunked\r\n\r\n 0A \r\n0123456789\r\n0\r\n\r\n", false, 0, "0123456789"},
    {"not_identity_is_chunked", kOk + "Transfer-Encoding: gzip, chunked\r\n\r\n1\r\nx\r\n0\r\n\r\n", false, 0, "x"},
    {"identity_is_not_chunked", kOk + "Transfer-Encoding: identity\r\n\r\n1\r\nx", true, 0, "1\r\nx"},
    {"close_delimited", "HTTP/1.0 200 OK\r\nServer: t\r\n\r\nuntil the end", true, 0, "until the end"},
    {"close_delimited_open", "HTTP/1.0 200 OK\r\n\r\npart", false, 2, "part"},
    {"lower_case_headers", kOk + "content-length: 3\r\n\r\nabcdef", false, 0, "abc"},
    {"lower_case_chunked", kOk + "transfer-encoding: Chunked\r\n\r\n2\r\nab\r\n0\r\n\r\n", false, 0, "ab"},
    {"status_404", "HTTP/1.1 404 Not Found\r\nContent-Length: 3\r\n\r\nno!", false, 3, ""},
    {"status_500", "HTTP/1.1 500 Oops\r\n\r\n", false, 4, ""},
    {"status_301", "HTTP/1.1 301 Moved\r\n\r\n", false, 4, ""},
    {"status_line_cut", "HTTP/1.1 2\r\n\r\n", false, 4, ""},
    {"no_status_line", "hello\r\n\r\nbody", true, 4, ""},
    {"not_http", "SSH-2.0-server\r\n", false, 4, ""},
    {"empty_then_closed", "", true, 4, ""},
    {"headers_cut_short", kOk + "Content-Len", true, 6, ""},
    {"sized_cut_short", kOk + "Content-Length: 10\r\n\r\nabcd", true, 6, "abcd"},
    {"chunked_cut_short", kOk + "Transfer-Encoding: chunked\r\n\r\n8\r\nabc", true, 6, "abc"},
    {"chunked_without_last", kOk + "Transfer-Encoding: chunked\r\n\r\n3\r\nabc\r\n", true, 6, "abc"},
    {"chunk_size_not_hex", kOk + "Transfer-Encoding: chunked\r\n\r\nzz\r\nabc", false, 6, ""},
    {"chunk_size_empty", kOk + "Transfer-Encoding: chunked\r\n\r\n\r\n", false, 6, ""},
    {"chunk_without_line_end", kOk + "Transfer-Encoding: chunked\r\n\r\n3\r\nabcXY0\r\n\r\n", false, 6, "abc"},
    {"bad_length_reads_to_close", kOk + "Content-Length: lots\r\n\r\nabc", true, 0, "abc"},
    {"negative_length_reads_to_close", kOk + "Content-Length: -5\r\n\r\nabc", true, 0, "abc"},
    {"header_line_too_long", kOk + "X: " + std::string(HTTPResponseReader::kMaxLineLength + 10, 'a'), false, 6, ""},
};

// Closes the reader first for cases whose server closes, then maps State::Reading to 2 and any
// other state to the reader's own result code; content is compared only for results 0, 2 and 6,
// the ones that carry a body expectation.
void Check(const Case& c, HTTPResponseReader& reader, State state, const char* how)
{
    if (c.mCloseAfter)
        state = reader.Close();
    int result = state == State::Reading ? 2 : reader.GetResultCode();
    EXPECT_EQ(result, c.mResult) << c.mName << " " << how;
    if (c.mResult == 0 || c.mResult == 2 || c.mResult == 6) {
        EXPECT_EQ(reader.GetContent(), c.mContent) << c.mName << " " << how;
    }
}

TEST(HTTPResponseReaderTest, WholeResponses)
{
    for (const Case& c : kCases) {
        HTTPResponseReader reader;
        // The whole response is given in one call, so every header and chunk boundary lies inside
        // a single buffer.
        State state = reader.Feed(c.mResponse.data(), c.mResponse.size());
        Check(c, reader, state, "whole");
    }
}

// Feeding one byte at a time splits every line, chunk size and CR LF across calls; feeding stops
// once the state leaves Reading, so trailing bytes such as the extra text after a sized body are
// never offered.
TEST(HTTPResponseReaderTest, OneByteAtATime)
{
    for (const Case& c : kCases) {
        HTTPResponseReader reader;
        State state = State::Reading;
        for (size_t i = 0; i < c.mResponse.size() && state == State::Reading; ++i)
            state = reader.Feed(&c.mResponse[i], 1);
        Check(c, reader, state, "byte by byte");
    }
}

// Once a sized body is complete, GetContentLength reports the parsed value and the state stays
// Done.
TEST(HTTPResponseReaderTest, ContentLengthAndNothingAfterTheEnd)
{
    HTTPResponseReader reader;
    std::string response = kOk + "Content-Length: 5\r\n\r\nhello";
    EXPECT_EQ(reader.Feed(response.data(), response.size()), State::Done);
    EXPECT_EQ(reader.GetContentLength(), 5);
    // Bytes after the end and a late close change nothing.
    EXPECT_EQ(reader.Feed("more", 4), State::Done);
    EXPECT_EQ(reader.Close(), State::Done);
    EXPECT_EQ(reader.GetContent(), "hello");
}

} // namespace
} // namespace Jorl
