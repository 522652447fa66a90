/*
 * Routes debug text to one replaceable sink, or to standard error when none is set. A single mutex
 * serialises both the writes and the swapping of the sink.
 */
#include "engine/util/DebugOutput.h"

#include "engine/util/Format.h"
#include "engine/util/StringUtil.h"

#include <cstdio>
#include <mutex>

namespace Jorl {
namespace {

// Function-local statics exist on first use, even when called from another static's constructor.
std::mutex& SinkMutex()
{
    static std::mutex m;
    return m;
}

DebugSink& Sink()
{
    static DebugSink sink;
    return sink;
}

} // namespace

void OutputDebugString(const std::string& text)
{
    // The lock is held while the sink runs, so a sink that itself writes debug output would block
    // on this non-recursive mutex.
    std::lock_guard<std::mutex> lock(SinkMutex());
    if (Sink()) {
        Sink()(text);
        return;
    }
    std::fwrite(text.data(), 1, text.size(), stderr);
    std::fflush(stderr);
}

void OutputDebugFormat(const wchar_t* format, ...)
{
    va_list ap;
    va_start(ap, format);
    std::wstring text = VFormatWString(format, ap);
    va_end(ap);
    // The text meets the terminal or log here, so it goes out as UTF-8.
    OutputDebugString(WStringToUtf8(text));
}

void SetDebugSink(DebugSink sink)
{
    std::lock_guard<std::mutex> lock(SinkMutex());
    Sink() = std::move(sink);
}

} // namespace Jorl
