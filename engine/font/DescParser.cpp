/*
 * Reads a descriptor file in 16-bit units and cuts it into commands at unquoted semicolons,
 * dropping comment lines, carriage returns and byte order marks; each command is parsed into a
 * value tree whose first element must be a token, then handed to HandleCommand. Named defines are
 * kept in a map whose summed measured size stays within kMaxDefineSize. Dereference turns a list
 * into a copy with names replaced by duplicates of their defines, bounding depth and size. The
 * DataTo conversions read tokens, lists and numbers, looking names up among the defines.
 */
#include "engine/font/DescParser.h"

#include <algorithm>
#include <cstdint>

#include "engine/pak/PakFile.h"
#include "engine/util/StringUtil.h"

namespace Jorl {

namespace {

constexpr wchar_t kSingleQuote = L'\'';
constexpr wchar_t kDoubleQuote = L'"';
constexpr wchar_t kBackslash = L'\\';
constexpr int kEndOfFile = 0xFFFF;
constexpr int kByteOrderMark = 0xFEFF;

bool IsSeparator(wchar_t c) { return c == L' ' || c == L'\t' || c == L'\n' || c == L','; }

bool IsQuote(wchar_t c) { return c == kSingleQuote || c == kDoubleQuote; }

std::wstring UnableToDereference(const std::wstring& name) { return L"Unable to Dereference \"" + name + L"\""; }

// The file's length in bytes, or -1 when it cannot be told.
long FileLength(PakFile* file)
{
    // Whence 2 seeks to the end so the position is the length; whence 0 goes back so reading
    // starts at the first unit.
    if (PakFSeek(file, 0, 2) != 0)
        return -1;
    long length = PakFTell(file);
    if (PakFSeek(file, 0, 0) != 0)
        return -1;
    return length;
}

} // namespace

// A token counts 1 plus its length and has depth 0; a list counts 1 plus its children and is one
// deeper than its deepest child: (ab (c)) is 1 + 3 + (1 + 2) = 7 with depth 2.
void MeasureDataElement(const DataElement& element, size_t& size, int& depth)
{
    depth = 0;
    if (!element.mIsList) {
        size = 1 + static_cast<const SingleDataElement&>(element).mToken.size();
        return;
    }
    size = 1;
    for (const auto& child : static_cast<const ListDataElement&>(element).mElements) {
        size_t childSize;
        int childDepth;
        MeasureDataElement(*child, childSize, childDepth);
        size += childSize;
        depth = std::max(depth, childDepth);
    }
    depth += 1;
}

DescParser::~DescParser() = default;

// Keeps the message and returns false, so callers can fail with one return.
bool DescParser::Error(const std::wstring& message)
{
    mErrorText = message;
    return false;
}

DataElement* DescParser::GetDefine(const std::wstring& name)
{
    // Lookups use the upper-cased name, while SetDefine and RemoveDefine use the key as given, so
    // a define is found only under an upper-case key.
    auto it = mDefines.find(WStringToUpper(name));
    return it == mDefines.end() ? nullptr : it->second.get();
}

bool DescParser::SetDefine(const std::wstring& key, DataElement* value)
{
    // Owned at once, so the value is freed on the refusal path too.
    std::unique_ptr<DataElement> owned(value);
    // The old value's size is freed before the new one is checked; the old value stays removed
    // even when the new one is refused.
    RemoveDefine(key);
    size_t size;
    int depth;
    MeasureDataElement(*owned, size, depth);
    // Written as a subtraction so the sum cannot wrap; mDefineSize never passes kMaxDefineSize,
    // since only sizes that fit are added.
    if (size > kMaxDefineSize - mDefineSize)
        return Error(L"List Too Large");
    mDefineSize += size;
    mDefines[key] = std::move(owned);
    return true;
}

void DescParser::RemoveDefine(const std::wstring& key)
{
    auto it = mDefines.find(key);
    if (it == mDefines.end())
        return;
    size_t size;
    int depth;
    // The stored tree is measured again, which gives back what SetDefine added as long as the tree
    // was not changed while stored.
    MeasureDataElement(*it->second, size, depth);
    mDefineSize -= size;
    mDefines.erase(it);
}

bool DescParser::LoadDescriptor(const std::string& path)
{
    mErrorText.clear();
    mCommandLine = 0;
    int line = 0;

    PakFile* file = PakFOpen(path, "rb");
    // A file that cannot be opened fails without an error text.
    if (!file)
        return false;
    // The text is read in 16-bit units: a stray last byte means the file
    // was cut, and the archive reader would never reach its end.
    const long length = FileLength(file);
    if (length < 0 || length % 2 != 0) {
        PakFClose(file);
        return Error(L"Incomplete Character at End of File");
    }

    bool ok = true;
    // Each pass reads one command, up to an unquoted semicolon or the end of the file; quote,
    // escape and comment state start afresh for each command.
    while (ok && !PakFEof(file)) {
        bool inComment = false, inSingle = false, inDouble = false, escapePending = false;
        bool atLineStart = true;
        for (;;) {
            const int c = PakFGetWC(file);
            if (c == kEndOfFile)
                break;
            if (c == kByteOrderMark || c == L'\r')
                continue;
            if (c == L'\n')
                ++line;
            // Blanks and empty lines before a line's first character are dropped, so a '#' counts
            // as a comment only as the first non-blank character of its line.
            if (atLineStart && (c == L' ' || c == L'\t' || c == L'\n'))
                continue;
            if (atLineStart) {
                if (c == L'#')
                    inComment = true;
                atLineStart = false;
            }
            if (c == L'\n') {
                atLineStart = true;
                if (inComment) {
                    inComment = false;
                    // The newline that ends a comment is dropped; other newlines stay in the
                    // command, where the parser takes them as separators.
                    continue;
                }
            }
            if (inComment)
                continue;
            // Inside quotes a backslash is held back so that the next character, a quote included,
            // neither toggles quoting nor ends the command; both go into the text, and ParseList
            // applies the escape. Outside quotes a backslash is copied as it stands.
            if (c == kBackslash && (inSingle || inDouble) && !escapePending) {
                escapePending = true;
                continue;
            }
            if (c == kSingleQuote && !inDouble && !escapePending)
                inSingle = !inSingle;
            else if (c == kDoubleQuote && !inSingle && !escapePending)
                inDouble = !inDouble;
            if (c == L';' && !inSingle && !inDouble)
                break;
            if (escapePending) {
                mCommandText += kBackslash;
                escapePending = false;
            }
            if (mCommandText.empty())
                mCommandLine = line + 1;
            mCommandText += wchar_t(c);
        }
        if (!mCommandText.empty() && !ProcessCommand(mCommandText))
            ok = false;
        mCommandText.clear();
    }

    mCommandText.clear();
    mCommandLine = 0;
    PakFClose(file);
    return ok;
}

bool DescParser::ProcessCommand(const std::wstring& command)
{
    ListDataElement list;
    if (!ParseToList(command, &list, false, nullptr))
        return false;
    // A command of separators only is accepted and does nothing.
    if (list.Size() == 0)
        return true;
    if (list.At(0)->mIsList)
        return Error(L"Missing Command");
    return HandleCommand(&list);
}

bool DescParser::ParseToList(const std::wstring& text, ListDataElement* list, bool insideList, int* position)
{
    // A negative start is read as 0, and the end position is written back capped at INT32_MAX; the
    // outermost list is depth 1.
    size_t local = position ? size_t(std::max(*position, 0)) : 0;
    const bool ok = ParseList(text, list, insideList, &local, 1);
    if (position)
        *position = int(std::min<size_t>(local, size_t(INT32_MAX)));
    return ok;
}

bool DescParser::ParseList(const std::wstring& text, ListDataElement* list, bool insideList, size_t* position,
                           int depth)
{
    bool inSingle = false, inDouble = false, escapePending = false;
    SingleDataElement* current = nullptr;
    // Starts a new token on the first character after a separator or list edge, and adds to it
    // until the next one.
    auto append = [&](wchar_t c) {
        if (!current) {
            current = new SingleDataElement();
            list->Append(current);
        }
        current->mToken += c;
    };

    while (*position < text.size()) {
        const wchar_t c = text[(*position)++];
        // A backslash, quoted or not, is dropped and the next character taken literally, so an
        // escaped quote never toggles quoting.
        if (escapePending) {
            escapePending = false;
            append(c);
            continue;
        }
        if (c == kSingleQuote && !inDouble)
            inSingle = !inSingle;
        else if (c == kDoubleQuote && !inSingle)
            inDouble = !inDouble;

        if (c == kBackslash) {
            escapePending = true;
        } else if (inSingle || inDouble) {
            // Quote characters themselves reach the token too: the opening one here, the closing
            // one through the non-separator branch.
            append(c);
        } else if (c == L')') {
            // Ends this nested list with the position just past the ')'; at the outermost level a
            // ')' is an error.
            if (insideList)
                return true;
            return Error(L"Unexpected List End");
        } else if (c == L'(') {
            // A '(' straight after token characters, with no separator, is refused; after the
            // nested list a new token starts even without a separator.
            if (current)
                return Error(L"Unexpected List Start");
            // The outermost list is depth 1, so at most kMaxListDepth levels of lists parse.
            if (depth >= kMaxListDepth)
                return Error(L"List Nesting Too Deep");
            auto child = std::make_unique<ListDataElement>();
            if (!ParseList(text, child.get(), true, position, depth + 1))
                return false;
            list->Append(child.release());
        } else if (!IsSeparator(c)) {
            append(c);
        } else {
            current = nullptr;
        }
    }
    if (inSingle)
        return Error(L"Unterminated Single Quotes");
    if (inDouble)
        return Error(L"Unterminated Double Quotes");
    if (insideList)
        return Error(L"Unterminated List");
    return true;
}

bool DescParser::IsImmediate(const std::wstring& token)
{
    if (token.empty())
        return false;
    const wchar_t c = token[0];
    // A token starting with a digit, a sign or a quote is a literal value; anything else is a name
    // to look up among the defines.
    return (c >= L'0' && c <= L'9') || c == L'-' || c == L'+' || IsQuote(c);
}

std::wstring DescParser::Unquote(const std::wstring& token)
{
    if (token.empty() || !IsQuote(token[0]))
        return token;
    const wchar_t quote = token[0];
    std::wstring out;
    out.reserve(token.size());
    wchar_t previous = 0;
    // Only the opening quote's kind is dropped: 'it''s' becomes it's, and the other kind of quote
    // is kept.
    for (size_t i = 0; i < token.size(); ++i) {
        const wchar_t c = token[i];
        // A quote is copied only when it follows a quote; so a run of n
        // quotes leaves n - 1.
        if (c != quote || (i > 0 && previous == quote))
            out += c;
        previous = c;
    }
    return out;
}

bool DescParser::DereferenceList(const ListDataElement& source, ListDataElement* out)
{
    size_t size = 0;
    return Dereference(source, out, 1, size);
}

bool DescParser::Dereference(const ListDataElement& source, ListDataElement* out, int depth, size_t& size)
{
    // Each nested list counts 1 toward the size shared by the whole call; the child is appended
    // before its contents, so on failure out holds what was copied so far.
    for (const auto& element : source.mElements) {
        if (element->mIsList) {
            if (depth >= kMaxListDepth)
                return Error(L"List Nesting Too Deep");
            if (++size > kMaxListSize)
                return Error(L"List Too Large");
            auto* child = new ListDataElement();
            out->Append(child);
            if (!Dereference(static_cast<const ListDataElement&>(*element), child, depth + 1, size))
                return false;
            continue;
        }
        const std::wstring& token = static_cast<const SingleDataElement&>(*element).mToken;
        const DataElement* value = nullptr;
        if (!IsImmediate(token)) {
            value = GetDefine(token);
            if (!value)
                return Error(UnableToDereference(token));
        }
        // Names copy whole defines: the copies are what is bounded.
        size_t valueSize;
        int valueDepth;
        // A literal is measured as written, quotes included, though its unquoted form is what gets
        // appended.
        MeasureDataElement(value ? *value : *element, valueSize, valueDepth);
        if (depth + valueDepth > kMaxListDepth)
            return Error(L"List Nesting Too Deep");
        size += valueSize;
        if (size > kMaxListSize)
            return Error(L"List Too Large");
        if (value)
            out->Append(value->Duplicate());
        else if (IsQuote(token[0]))
            out->Append(new SingleDataElement(Unquote(token)));
        else
            out->Append(new SingleDataElement(token));
    }
    return true;
}

std::wstring DescParser::DataToDisplayString(const DataElement* element)
{
    // Tokens appear as stored, quotes kept; lists are bracketed and joined with ", ", so a list
    // holding a and a list of b shows as (a, (b)).
    if (!element->mIsList)
        return static_cast<const SingleDataElement*>(element)->mToken;
    std::wstring out = L"(";
    const auto& elements = static_cast<const ListDataElement*>(element)->mElements;
    for (size_t i = 0; i < elements.size(); ++i) {
        if (i > 0)
            out += L", ";
        out += DataToDisplayString(elements[i].get());
    }
    out += L")";
    return out;
}

bool DescParser::DataToString(const DataElement* element, std::wstring& out)
{
    out.clear();
    if (element->mIsList)
        return false;
    const std::wstring& token = static_cast<const SingleDataElement*>(element)->mToken;
    // A name bound to a token gives that token unquoted; a name without a define is read as its
    // own text, not as an error, and a false return sets no error text.
    if (const DataElement* value = GetDefine(token)) {
        if (value->mIsList)
            return false;
        out = Unquote(static_cast<const SingleDataElement*>(value)->mToken);
        return true;
    }
    out = Unquote(token);
    return true;
}

bool DescParser::DataToStringVector(const DataElement* element, std::vector<std::wstring>& out)
{
    out.clear();
    ListDataElement resolved;
    const ListDataElement* list;
    if (element->mIsList) {
        // Names are resolved and quoted literals unquoted by DereferenceList, while the entries of
        // a define are taken as stored.
        if (!DereferenceList(static_cast<const ListDataElement&>(*element), &resolved))
            return false;
        list = &resolved;
    } else {
        const std::wstring& token = static_cast<const SingleDataElement*>(element)->mToken;
        const DataElement* value = GetDefine(token);
        if (!value)
            return Error(UnableToDereference(token));
        if (!value->mIsList)
            return false;
        list = static_cast<const ListDataElement*>(value);
    }
    out.reserve(list->Size());
    for (const auto& entry : list->mElements) {
        if (entry->mIsList) {
            // A nested list anywhere clears the partial result before failing.
            out.clear();
            return false;
        }
        out.push_back(static_cast<const SingleDataElement&>(*entry).mToken);
    }
    return true;
}

bool DescParser::DataToList(const DataElement* element, ListDataElement& out)
{
    if (element->mIsList)
        return DereferenceList(static_cast<const ListDataElement&>(*element), &out);
    const DataElement* value = GetDefine(static_cast<const SingleDataElement*>(element)->mToken);
    if (!value || !value->mIsList)
        return false;
    out.Assign(static_cast<const ListDataElement&>(*value));
    return true;
}

bool DescParser::DataToIntVector(const DataElement* element, std::vector<int>& out)
{
    // StringToInt is used rather than WStringToInt alone, so out-of-range numbers fail instead of
    // wrapping.
    return DataToNumbers(element, out, [](const std::wstring& s, int* v) { return StringToInt(s, v); });
}

bool DescParser::DataToDoubleVector(const DataElement* element, std::vector<double>& out)
{
    return DataToNumbers(element, out, [](const std::wstring& s, double* v) { return WStringToDouble(s, v); });
}

bool DescParser::StringToInt(const std::wstring& text, int* value)
{
    if (!WStringToInt(text, value))
        return false;
    // The shared conversion wraps; here a number that does not fit is an
    // error in the file, not a value.
    const bool negative = text[0] == L'-';
    size_t i = negative ? 1 : 0;
    const bool hex = text.size() > i + 1 && text[i] == L'0' && (text[i + 1] == L'x' || text[i + 1] == L'X');
    if (hex)
        i += 2;
    // Leading zeros are skipped while keeping the last digit, so "000" counts one digit.
    while (i + 1 < text.size() && text[i] == L'0')
        ++i;
    const size_t digits = text.size() - i;
    if (hex) {
        // Up to eight hex digits always fit 32 bits, so a positive value such as 0xFFFFFFFF is
        // taken as the bit pattern the conversion gives.
        if (digits > 8)
            return false;
        uint32_t magnitude = uint32_t(*value);
        if (negative)
            magnitude = 0u - magnitude;
        // A negative hex value may reach 0x80000000 in magnitude: -0x80000000 wraps to INT32_MIN,
        // and 0 minus that gives back exactly 0x80000000.
        return !negative || magnitude <= 0x80000000u;
    }
    // Ten digits at most keeps the exact sum below 10^10, well inside int64_t; "2147483648" has
    // ten digits and is then refused by the range check, while "-2147483648" passes.
    if (digits > 10)
        return false;
    int64_t exact = 0;
    for (; i < text.size(); ++i)
        exact = exact * 10 + (text[i] - L'0');
    if (negative)
        exact = -exact;
    return exact >= INT32_MIN && exact <= INT32_MAX;
}

} // namespace Jorl
