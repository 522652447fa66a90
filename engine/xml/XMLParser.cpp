#include "engine/xml/XMLParser.h"

#include "engine/pak/PakFile.h"
#include "engine/util/StringUtil.h"

#include <algorithm>

namespace Jorl {
namespace {

constexpr size_t kBufferSize = 64 * 1024;

// The white-space test the data was written against: the ASCII controls
// tab to carriage return, the space, and the Unicode space separators.
inline bool IsXMLSpace(wchar_t c)
{
    if (c <= 0x20)
        return c == 0x20 || (c >= 0x09 && c <= 0x0D);
    if (c < 0xA0)
        return false;
    return c == 0xA0 || c == 0x1680 || (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F ||
           c == 0x205F || c == 0x3000;
}

// Length first: the hot loop compares against short literals often.
template <size_t N>
inline bool Is(const std::wstring& s, const wchar_t (&literal)[N])
{
    return s.size() == N - 1 && s.compare(0, N - 1, literal, N - 1) == 0;
}

inline void DecodeInPlace(std::wstring& s)
{
    if (s.find(L'&') != std::wstring::npos)
        s = DecodeXMLEntities(s);
}

} // namespace

bool HasAttribute(const XMLToken* token, const std::wstring& name)
{
    return token && token->mAttributes.find(name) != token->mAttributes.end();
}

XMLParser::XMLParser() = default;

XMLParser::~XMLParser()
{
    if (mFile)
        PakFClose(mFile);
}

void XMLParser::SetEncoding(int mode)
{
    if (mode < ENCODING_BYTE || mode > ENCODING_UTF16BE)
        return;
    mDecoder = mode;
    mEncodingForced = true;
}

void XMLParser::SetError(const std::wstring& text)
{
    mFailed = true;
    mErrorText = text;
}

void XMLParser::Reset()
{
    mSection.clear();
    mErrorText.clear();
    mLineNumber = 1;
    mFailed = false;
    mByteOrderMarkPending = true;
    mSwapBytes = false;
}

bool XMLParser::Open(const std::string& path)
{
    if (mFile) {
        PakFClose(mFile);
        mFile = nullptr;
    }
    mPushBack.clear();
    mBufferPos = mBufferEnd = 0;
    mInputEnded = false;
    mFinished = false;

    mFile = PakFOpen(path, "r");
    if (!mFile) {
        mLineNumber = 0;
        SetError(L"Unable to open file " + StringToWString(path));
        return false;
    }
    if (!mBuffer)
        mBuffer = std::make_unique<uint8_t[]>(kBufferSize);

    if (!mEncodingForced) {
        // Sniff a byte-order mark; the mark stays in the input and the
        // decoders skip it.
        FillBuffer();
        const uint8_t* b = mBuffer.get() + mBufferPos;
        size_t n = mBufferEnd - mBufferPos;
        mDecoder = ENCODING_BYTE;
        if (n >= 2 && ((b[0] == 0xFF && b[1] == 0xFE) || (b[0] == 0xFE && b[1] == 0xFF)))
            mDecoder = ENCODING_UTF16;
        else if (n >= 3 && b[0] == 0xEF && b[1] == 0xBB && b[2] == 0xBF)
            mDecoder = ENCODING_UTF8;
    }
    mFileName = path;
    Reset();
    return true;
}

// Tops the buffer up so that at least a few bytes are there when the file
// has them.
bool XMLParser::FillBuffer()
{
    if (!mFile || mInputEnded)
        return mBufferPos < mBufferEnd;
    size_t left = mBufferEnd - mBufferPos;
    if (left > 0 && mBufferPos > 0)
        std::copy(mBuffer.get() + mBufferPos, mBuffer.get() + mBufferEnd, mBuffer.get());
    mBufferPos = 0;
    mBufferEnd = left;
    while (mBufferEnd < 8) {
        size_t got = PakFRead(mBuffer.get() + mBufferEnd, 1, kBufferSize - mBufferEnd, mFile);
        if (got == 0) {
            mInputEnded = true;
            break;
        }
        mBufferEnd += got;
    }
    return mBufferPos < mBufferEnd;
}

inline bool XMLParser::GetByte(uint8_t* byte)
{
    if (mBufferPos == mBufferEnd && !FillBuffer())
        return false;
    *byte = mBuffer[mBufferPos++];
    return true;
}

XMLParser::ReadResult XMLParser::ReadByteChar(wchar_t* c)
{
    uint8_t b;
    if (!GetByte(&b))
        return ReadResult::End;
    *c = wchar_t(b);
    return ReadResult::Ok;
}

XMLParser::ReadResult XMLParser::ReadUTF8Char(wchar_t* c)
{
    for (;;) {
        uint8_t b0;
        if (!GetByte(&b0))
            return ReadResult::End;
        uint32_t value;
        if (b0 < 0x80) {
            *c = wchar_t(b0);
            return ReadResult::Ok;
        }
        int length;
        if ((b0 & 0xE0) == 0xC0) {
            length = 2;
            value = b0 & 0x1F;
        } else if ((b0 & 0xF0) == 0xE0) {
            length = 3;
            value = b0 & 0x0F;
        } else if ((b0 & 0xF8) == 0xF0) {
            length = 4;
            value = b0 & 0x07;
        } else if ((b0 & 0xFC) == 0xF8) {
            length = 5;
            value = b0 & 0x03;
        } else {
            return ReadResult::Illegal;
        }
        uint8_t b1 = 0;
        for (int i = 1; i < length; ++i) {
            uint8_t b;
            if (!GetByte(&b) || (b & 0xC0) != 0x80)
                return ReadResult::Illegal;
            if (i == 1)
                b1 = b;
            value = (value << 6) | (b & 0x3F);
        }
        // Overlong forms.
        static const uint8_t kFirstBits[] = {0, 0, 0x3E, 0x1F, 0x0F, 0x07};
        static const uint8_t kSecondBits[] = {0, 0, 0, 0x20, 0x30, 0x38};
        if ((b0 & kFirstBits[length]) == 0 && (length == 2 || (b1 & kSecondBits[length]) == 0))
            return ReadResult::Illegal;
        if ((value >= 0xD800 && value <= 0xDFFF) || value == 0xFFFE || value == 0xFFFF)
            return ReadResult::Illegal;
        wchar_t ch = wchar_t(value & 0xFFFF);
        if (ch == 0xFEFF && mByteOrderMarkPending) {
            mByteOrderMarkPending = false;
            continue;
        }
        *c = ch;
        return ReadResult::Ok;
    }
}

inline bool XMLParser::ReadUnit(uint16_t* unit, bool bigEndian)
{
    uint8_t a, b;
    if (!GetByte(&a) || !GetByte(&b))
        return false;
    *unit = bigEndian ? uint16_t(a << 8 | b) : uint16_t(b << 8 | a);
    return true;
}

XMLParser::ReadResult XMLParser::ReadUTF16Char(wchar_t* c)
{
    uint16_t unit;
    for (;;) {
        if (!ReadUnit(&unit, false))
            return ReadResult::End;
        if (mByteOrderMarkPending) {
            mByteOrderMarkPending = false;
            if (unit == 0xFEFF) {
                mSwapBytes = false;
                continue;
            }
            if (unit == 0xFFFE) {
                mSwapBytes = true;
                continue;
            }
        }
        break;
    }
    if (mSwapBytes)
        unit = uint16_t(unit << 8 | unit >> 8);
    if (unit >= 0xD800 && unit <= 0xDBFF) {
        uint16_t low;
        if (!ReadUnit(&low, mSwapBytes) || low < 0xDC00 || low > 0xDFFF)
            return ReadResult::End;
        uint32_t value = 0x10000 + ((uint32_t(unit) - 0xD800) << 10) + (low - 0xDC00);
        *c = wchar_t(value & 0xFFFF);
        return ReadResult::Ok;
    }
    *c = wchar_t(unit);
    return ReadResult::Ok;
}

XMLParser::ReadResult XMLParser::ReadUTF16FixedChar(wchar_t* c, bool bigEndian)
{
    uint16_t unit;
    if (!ReadUnit(&unit, bigEndian))
        return ReadResult::End;
    if (unit >= 0xD800 && unit <= 0xDBFF) {
        uint16_t low;
        if (!ReadUnit(&low, bigEndian) || low < 0xDC00 || low > 0xDFFF)
            return ReadResult::End;
        uint32_t value = 0x10000 + ((uint32_t(unit) - 0xD800) << 10) + (low - 0xDC00);
        *c = wchar_t(value & 0xFFFF);
        return ReadResult::Ok;
    }
    *c = wchar_t(unit);
    return ReadResult::Ok;
}

inline XMLParser::ReadResult XMLParser::ReadChar(wchar_t* c)
{
    if (!mPushBack.empty()) {
        *c = mPushBack.back();
        mPushBack.pop_back();
        return ReadResult::Ok;
    }
    if (!mFile)
        return ReadResult::End;
    switch (mDecoder) {
    case ENCODING_BYTE: return ReadByteChar(c);
    case ENCODING_UTF8: return ReadUTF8Char(c);
    case ENCODING_UTF16: return ReadUTF16Char(c);
    case ENCODING_UTF16LE: return ReadUTF16FixedChar(c, false);
    default: return ReadUTF16FixedChar(c, true);
    }
}

bool XMLParser::AddAttribute(XMLToken* token, const std::wstring& name, const std::wstring& value)
{
    auto [it, added] = token->mAttributes.insert_or_assign(name, value);
    (void)it;
    return added;
}

bool XMLParser::NextToken(XMLToken* token)
{
    // Once the input has ended or failed it is not read on: a broken UTF-16
    // pair ends it without consuming the rest, and after an error where
    // reading would resume is meaningless.
    if (!token || mFailed || mFinished)
        return false;
    XMLToken& t = *token;
    std::wstring attrName, attrValue;

    for (;;) {
        t.mType = XMLToken::TYPE_NONE;
        t.mSection = mSection;
        t.mValue.clear();
        t.mInstruction.clear();
        t.mAttributes.clear();
        attrName.clear();
        attrValue.clear();
        bool pendingSpace = false, inQuotes = false, quoteClosed = false, haveName = false, inValue = false;
        const bool keepSpace = Is(t.mSection, L"Root/T");

        // Adds a character to the token by the rules of its type.
        auto add = [&](wchar_t c) {
            if (t.mType == XMLToken::TYPE_NONE)
                t.mType = XMLToken::TYPE_TEXT;
            if (t.mType != XMLToken::TYPE_START) {
                if (pendingSpace) {
                    t.mValue += L' ';
                    pendingSpace = false;
                }
                t.mValue += c;
                return;
            }
            if (pendingSpace) {
                // White space ends an attribute, except around '=' and
                // before a value.
                bool keep = (c == L'=' && !attrName.empty() && !inValue) ||
                            (inValue && attrValue.empty() && !quoteClosed);
                if (!keep) {
                    if (!attrName.empty()) {
                        DecodeInPlace(attrName);
                        DecodeInPlace(attrValue);
                        AddAttribute(&t, attrName, attrValue);
                        attrName.clear();
                        attrValue.clear();
                    } else {
                        haveName = true;
                    }
                    inValue = false;
                }
                pendingSpace = false;
            }
            if (!haveName)
                t.mValue += c;
            else if (c == L'=') {
                inValue = true;
                quoteClosed = false;
            } else if (inValue)
                attrValue += c;
            else
                attrName += c;
        };

        bool complete = false;
        while (!complete) {
            wchar_t c;
            ReadResult r = ReadChar(&c);
            if (r == ReadResult::Illegal) {
                SetError(L"Illegal Character");
                return false;
            }
            if (r == ReadResult::End) {
                if (t.mType != XMLToken::TYPE_NONE)
                    SetError(L"Unexpected End of File");
                mFinished = true;
                return false;
            }
            if (c == L'\n')
                ++mLineNumber;

            if (t.mType == XMLToken::TYPE_COMMENT) {
                std::wstring& s = t.mInstruction;
                s += c;
                size_t n = s.size();
                if (c == L'>' && n >= 3 && s[n - 2] == L'-' && s[n - 3] == L'-') {
                    s.resize(n - 3);
                    complete = true;
                }
                continue;
            }
            if (t.mType == XMLToken::TYPE_INSTRUCTION) {
                std::wstring& s = (!t.mInstruction.empty() || IsXMLSpace(c)) ? t.mInstruction : t.mValue;
                s += c;
                size_t n = s.size();
                if (c == L'>' && n >= 2 && s[n - 2] == L'?') {
                    s.resize(n - 2);
                    complete = true;
                }
                continue;
            }

            if (c == L'"') {
                inQuotes = !inQuotes;
                if (t.mType == XMLToken::TYPE_NONE || t.mType == XMLToken::TYPE_TEXT)
                    add(c);
                if (!inQuotes)
                    quoteClosed = true;
                continue;
            }
            if (inQuotes) {
                add(c);
                continue;
            }
            if (c == L'<') {
                if (t.mType == XMLToken::TYPE_TEXT) {
                    mPushBack.push_back(c);
                    complete = true;
                } else if (t.mType == XMLToken::TYPE_NONE) {
                    t.mType = XMLToken::TYPE_START;
                } else {
                    SetError(L"Unexpected '<'");
                    return false;
                }
                continue;
            }
            if (c == L'>') {
                if (t.mType == XMLToken::TYPE_START) {
                    bool selfClosing = false;
                    if (Is(attrName, L"/")) {
                        selfClosing = true;
                    } else {
                        bool completed = false;
                        if (!attrName.empty()) {
                            DecodeInPlace(attrName);
                            DecodeInPlace(attrValue);
                            AddAttribute(&t, attrName, attrValue);
                            completed = true;
                            if (!attrValue.empty() && attrValue.back() == L'/') {
                                attrValue.pop_back();
                                DecodeInPlace(attrValue);
                                AddAttribute(&t, attrName, attrValue);
                                selfClosing = true;
                            }
                            attrValue.clear();
                        }
                        if (!completed && !t.mValue.empty() && t.mValue.back() == L'/') {
                            t.mValue.pop_back();
                            selfClosing = true;
                        }
                    }
                    if (selfClosing) {
                        // Read "</name>" next, in its written order.
                        mPushBack.push_back(L'>');
                        mPushBack.insert(mPushBack.end(), t.mValue.rbegin(), t.mValue.rend());
                        mPushBack.push_back(L'/');
                        mPushBack.push_back(L'<');
                    }
                    attrName.clear();
                    if (!mSection.empty())
                        mSection += L'/';
                    mSection += t.mValue;
                    complete = true;
                } else if (t.mType == XMLToken::TYPE_END) {
                    size_t slash = mSection.rfind(L'/');
                    if (slash == std::wstring::npos && mSection.empty()) {
                        SetError(L"Unexpected End");
                        return false;
                    }
                    std::wstring open = slash == std::wstring::npos ? mSection : mSection.substr(slash + 1);
                    if (open != t.mValue) {
                        SetError(L"End '" + t.mValue + L"' Doesn't Match Start '" + open + L"'");
                        return false;
                    }
                    mSection.resize(slash == std::wstring::npos ? 0 : slash);
                    complete = true;
                } else {
                    SetError(L"Unexpected '>'");
                    return false;
                }
                continue;
            }
            if (t.mType == XMLToken::TYPE_START && t.mValue.empty()) {
                if (c == L'/') {
                    t.mType = XMLToken::TYPE_END;
                    continue;
                }
                if (c == L'?') {
                    t.mType = XMLToken::TYPE_INSTRUCTION;
                    continue;
                }
            }
            if (!IsXMLSpace(c)) {
                if (c <= 0x20) {
                    SetError(L"Illegal Character");
                    return false;
                }
                add(c);
                continue;
            }
            if (!t.mValue.empty())
                pendingSpace = true;
            if (t.mType == XMLToken::TYPE_START && Is(t.mValue, L"!--"))
                t.mType = XMLToken::TYPE_COMMENT;
            else if (keepSpace)
                add(c);
        }

        DecodeInPlace(t.mValue);
        if (t.mType != XMLToken::TYPE_COMMENT)
            return true;
    }
}

} // namespace Jorl
