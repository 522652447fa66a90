// An HTTP response in pieces whose size the first byte picks, then the
// connection's end: the reader must settle on a known result.
#include "engine/crash/HTTPResponseReader.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    size_t piece = data[0] == 0 ? size : data[0];
    ++data;
    --size;
    Jorl::HTTPResponseReader reader;
    auto state = Jorl::HTTPResponseReader::State::Reading;
    for (size_t at = 0; at < size && state == Jorl::HTTPResponseReader::State::Reading; at += piece) {
        size_t n = size - at < piece ? size - at : piece;
        state = reader.Feed(reinterpret_cast<const char*>(data + at), n);
    }
    state = reader.Close();
    int result = reader.GetResultCode();
    if (state == Jorl::HTTPResponseReader::State::Reading || (result != 0 && result != 3 && result != 4 && result != 6))
        std::abort();
    if (reader.GetContent().size() > size)
        std::abort();
    return 0;
}
