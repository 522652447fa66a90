/*
 * Escapes wide-character values into UTF-8 markup and collects a whole document in memory, turning
 * each newline into CR LF. The finished text then goes to an atomic file in one commit. Each
 * Commit clears the error text and, on failure, fills it from the file or with a fallback message.
 */
#include "engine/xml/XMLWriter.h"

#include "engine/platform/files/AtomicFile.h"
#include "engine/util/StringUtil.h"

namespace Jorl {

std::string XMLEscape(const std::wstring& value)
{
    std::wstring escaped;
    escaped.reserve(value.size());
    for (wchar_t c : value) {
        switch (c) {
        case L'&': escaped += L"&amp;"; break;
        case L'<': escaped += L"&lt;"; break;
        case L'>': escaped += L"&gt;"; break;
        case L'"': escaped += L"&quot;"; break;
        case L'\'': escaped += L"&apos;"; break;
        default:
            if ((c >= 0 && c < 0x20) || c == 0x7F) {
                // The reader collapses raw white space and refuses other
                // control characters outside quotes: a reference keeps them.
                static const wchar_t kHex[] = L"0123456789ABCDEF";
                escaped += L"&#x";
                // Below 0x10 one hex digit is enough: tab (0x09) becomes "&#x9;", while 0x1B
                // becomes "&#x1B;".
                if (c >= 0x10)
                    escaped += kHex[(c >> 4) & 0xF];
                escaped += kHex[c & 0xF];
                escaped += L';';
            } else {
                escaped += c;
            }
        }
    }
    return WStringToUtf8(escaped);
}

XMLWriter::XMLWriter() : mText("\xEF\xBB\xBF") {}

void XMLWriter::Write(const std::string& markup)
{
    size_t start = 0;
    for (;;) {
        // For "a\nb" this appends "a", then CR LF, then "b"; a trailing "\n" leaves nothing after
        // the CR LF.
        size_t end = markup.find('\n', start);
        if (end == std::string::npos) {
            mText.append(markup, start, std::string::npos);
            return;
        }
        mText.append(markup, start, end - start);
        mText += "\r\n";
        start = end + 1;
    }
}

bool XMLWriter::Commit(const std::string& path, bool keepBackup)
{
    Platform::AtomicFile file;
    mErrorText.clear();
    // Short-circuit order: a failed Open or Write never reaches Commit, so the existing file is
    // not replaced.
    if (file.Open(path) && file.Write(mText) && file.Commit(keepBackup))
        return true;
    mErrorText = file.GetErrorText();
    // After a false return GetErrorText is never empty, even when the file gave no reason.
    if (mErrorText.empty())
        mErrorText = "the file could not be written";
    return false;
}

} // namespace Jorl
