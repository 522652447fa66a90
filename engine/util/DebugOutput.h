#pragma once
// Diagnostic lines for the developer: standard error by default, or a sink
// that tests and the log file install.
#include <functional>
#include <string>

namespace Jorl {

void OutputDebugString(const std::string& text);
// Formats with the wide formatter and passes the text on as UTF-8.
void OutputDebugFormat(const wchar_t* format, ...);

using DebugSink = std::function<void(const std::string&)>;
// Replaces where debug text goes; an empty sink restores standard error.
void SetDebugSink(DebugSink sink);

} // namespace Jorl
