#include "engine/xml/XMLParser.h"

#include "engine/pak/PakFile.h"
#include "engine/util/StringUtil.h"

#include <algorithm>
#include <string_view>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace Jorl {
namespace {

constexpr size_t kBufferSize = 64 * 1024;
constexpr size_t kCharBlock = 4096;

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

// ASCII characters that a word of text or a name cannot hold: controls,
// the space, and the characters the token rules treat apart.
struct WordBreaks {
    bool table[128] = {};
    constexpr WordBreaks()
    {
        for (int c = 0; c <= 0x20; ++c)
            table[c] = true;
        for (char c : {'"', '<', '>', '=', '/', '?', '&'})
            table[int(c)] = true;
    }
};
constexpr WordBreaks kWordBreaks;

inline bool IsWordChar(wchar_t c)
{
    if (uint32_t(c) < 128)
        return !kWordBreaks.table[c];
    return c < 0xA0 || !IsXMLSpace(c);
}

// The first character from p on that is one of the stops, or end.
template <wchar_t... Stops>
inline const wchar_t* FindAny(const wchar_t* p, const wchar_t* end)
{
#if defined(__SSE2__)
    static_assert(sizeof(wchar_t) == 4, "four characters to a vector");
    while (end - p >= 4) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
        __m128i hit = _mm_setzero_si128();
        ((hit = _mm_or_si128(hit, _mm_cmpeq_epi32(v, _mm_set1_epi32(int(Stops))))), ...);
        const int mask = _mm_movemask_ps(_mm_castsi128_ps(hit));
        if (mask != 0)
            return p + __builtin_ctz(unsigned(mask));
        p += 4;
    }
#endif
    while (p < end && ((*p != Stops) && ...))
        ++p;
    return p;
}

// The end of the run of word characters from p on.
inline const wchar_t* SkipWord(const wchar_t* p, const wchar_t* end)
{
#if defined(__SSE2__)
    // Eight at a time, narrowed to 16 bits (characters are UTF-16 units or
    // bytes, so none is lost), while they are plain ASCII word characters.
    // The first that is not ends the word when it is ASCII; past ASCII the
    // test below knows the rest.
    while (end - p >= 8) {
        const __m128i v = _mm_packs_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p)),
                                          _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 4)));
        // Controls and the space, everything past ASCII, and the characters
        // the token rules treat apart.
        __m128i bad = _mm_or_si128(_mm_cmpgt_epi16(_mm_set1_epi16(0x21), v), _mm_cmpgt_epi16(v, _mm_set1_epi16(0x7F)));
        for (short c : {'"', '<', '>', '=', '/', '?', '&'})
            bad = _mm_or_si128(bad, _mm_cmpeq_epi16(v, _mm_set1_epi16(c)));
        const int mask = _mm_movemask_epi8(bad);
        if (mask != 0) {
            p += __builtin_ctz(unsigned(mask)) / 2;
            if (uint32_t(*p) < 0x80)
                return p;
            break;
        }
        p += 8;
    }
#endif
    while (p < end && IsWordChar(*p))
        ++p;
    return p;
}

inline void DecodeInPlace(std::wstring& s)
{
    if (s.find(L'&') != std::wstring::npos)
        s = DecodeXMLEntities(s);
}

// The same for a string known to hold no '&' unless `mayHold` is set.
// (Once decoded it may hold one, from "&amp;": the flag stays set.)
inline void DecodeInPlace(std::wstring& s, bool mayHold)
{
    if (mayHold)
        DecodeInPlace(s);
}

// A tag name whose end tag, read character by character, would give back
// exactly this name and close its element: none of the characters that
// the reading treats apart, and nothing to decode.
bool IsPlainName(std::wstring_view name)
{
    if (name.empty())
        return false;
    for (wchar_t c : name)
        if (c <= 0x20 || c == L'"' || c == L'<' || c == L'>' || c == L'/' || c == L'?' || c == L'=' || c == L'&' ||
            (c >= 0xA0 && IsXMLSpace(c)))
            return false;
    return true;
}

} // namespace

namespace {

// The attribute of that name: the few a token holds are walked in their
// order, so that the name needs no string of its own.
const std::wstring* FindAttribute(const XMLToken& token, const wchar_t* name)
{
    const std::wstring_view wanted(name);
    for (const auto& [key, value] : token.mAttributes) {
        const int order = std::wstring_view(key).compare(wanted);
        if (order == 0)
            return &value;
        if (order > 0)
            break;
    }
    return nullptr;
}

} // namespace

bool HasAttribute(const XMLToken* token, const wchar_t* name)
{
    return token && FindAttribute(*token, name);
}

std::wstring AttributeText(const XMLToken& token, const wchar_t* name, const std::wstring& fallback)
{
    const std::wstring* value = FindAttribute(token, name);
    return value ? *value : fallback;
}

int AttributeInt(const XMLToken& token, const wchar_t* name, int fallback)
{
    const std::wstring* text = FindAttribute(token, name);
    if (!text)
        return fallback;
    int value = 0;
    WStringToInt(*text, &value);
    return value;
}

bool HasAttribute(const XMLToken* token, const std::wstring& name)
{
    return token && token->mAttributes.find(name) != token->mAttributes.end();
}

std::wstring AttributeText(const XMLToken& token, const std::wstring& name, const std::wstring& fallback)
{
    auto it = token.mAttributes.find(name);
    return it == token.mAttributes.end() ? fallback : it->second;
}

int AttributeInt(const XMLToken& token, const std::wstring& name, int fallback)
{
    auto it = token.mAttributes.find(name);
    if (it == token.mAttributes.end())
        return fallback;
    int value = 0;
    WStringToInt(it->second, &value);
    return value;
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
    mCharPos = mCharEnd = 0;
    mCharStop = ReadResult::Ok;
    mLowSurrogate = 0;
    mPendingEnd.clear();

    mFile = PakFOpen(path, "r");
    if (!mFile) {
        mLineNumber = 0;
        SetError(L"Unable to open file " + StringToWString(path));
        return false;
    }
    // Left uninitialised: only what the reads fill is looked at, and a
    // small file touches only the first page of it.
    if (!mBuffer)
        mBuffer = std::make_unique_for_overwrite<uint8_t[]>(kBufferSize);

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
        if (value >= 0x10000 && value <= 0x10FFFF) {
            // Strings hold UTF-16 units: a pair, the low half handed out next.
            *c = wchar_t(0xD800 + ((value - 0x10000) >> 10));
            mLowSurrogate = wchar_t(0xDC00 + ((value - 0x10000) & 0x3FF));
            return ReadResult::Ok;
        }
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
        *c = wchar_t(unit);
        mLowSurrogate = wchar_t(low);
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
        *c = wchar_t(unit);
        mLowSurrogate = wchar_t(low);
        return ReadResult::Ok;
    }
    *c = wchar_t(unit);
    return ReadResult::Ok;
}

inline XMLParser::ReadResult XMLParser::DecodeChar(wchar_t* c)
{
    switch (mDecoder) {
    case ENCODING_BYTE: return ReadByteChar(c);
    case ENCODING_UTF8: return ReadUTF8Char(c);
    case ENCODING_UTF16: return ReadUTF16Char(c);
    case ENCODING_UTF16LE: return ReadUTF16FixedChar(c, false);
    default: return ReadUTF16FixedChar(c, true);
    }
}

bool XMLParser::FillChars()
{
    if (mCharStop != ReadResult::Ok)
        return false;
    if (!mFile) {
        mCharStop = ReadResult::End;
        return false;
    }
    // One more than a block: a pair's low half may follow the last unit.
    if (!mChars)
        mChars = std::make_unique_for_overwrite<wchar_t[]>(kCharBlock + 1);
    size_t n = 0;
    // Plain ASCII bytes are their own characters in the byte and UTF-8
    // forms: whole stretches of them are copied without the decoders.
    const bool asciiIsItself = mDecoder == ENCODING_BYTE || mDecoder == ENCODING_UTF8;
    while (n < kCharBlock) {
        if (asciiIsItself && mBufferPos < mBufferEnd) {
            const uint8_t* bytes = mBuffer.get();
            size_t i = mBufferPos;
            const size_t stop = std::min(mBufferEnd, mBufferPos + (kCharBlock - n));
#if defined(__SSE2__)
            static_assert(sizeof(wchar_t) == 4, "the widening below writes 32-bit characters");
            // Sixteen bytes at a time while none has its top bit set.
            const __m128i zero = _mm_setzero_si128();
            while (i + 16 <= stop) {
                const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes + i));
                if (_mm_movemask_epi8(v) != 0)
                    break;
                const __m128i low = _mm_unpacklo_epi8(v, zero), high = _mm_unpackhi_epi8(v, zero);
                __m128i* out = reinterpret_cast<__m128i*>(mChars.get() + n);
                _mm_storeu_si128(out, _mm_unpacklo_epi16(low, zero));
                _mm_storeu_si128(out + 1, _mm_unpackhi_epi16(low, zero));
                _mm_storeu_si128(out + 2, _mm_unpacklo_epi16(high, zero));
                _mm_storeu_si128(out + 3, _mm_unpackhi_epi16(high, zero));
                i += 16;
                n += 16;
            }
#endif
            while (i < stop && bytes[i] < 0x80)
                mChars[n++] = wchar_t(bytes[i++]);
            mBufferPos = i;
            if (n == kCharBlock)
                break;
        }
        wchar_t c;
        const ReadResult r = DecodeChar(&c);
        if (r != ReadResult::Ok) {
            mCharStop = r;
            break;
        }
        mChars[n++] = c;
        if (mLowSurrogate) {
            mChars[n++] = mLowSurrogate;
            mLowSurrogate = 0;
        }
    }
    mCharPos = 0;
    mCharEnd = n;
    return n > 0;
}

inline XMLParser::ReadResult XMLParser::ReadChar(wchar_t* c)
{
    if (!mPushBack.empty()) {
        *c = mPushBack.back();
        mPushBack.pop_back();
        return ReadResult::Ok;
    }
    if (mCharPos == mCharEnd && !FillChars())
        return mCharStop;
    *c = mChars[mCharPos++];
    return ReadResult::Ok;
}

void XMLParser::DiscardAttributes(AttributeMap& map)
{
    while (!map.empty())
        mSpareAttributes.push_back(map.extract(map.begin()));
}

void XMLParser::ClearAttributes(XMLToken* token)
{
    mReusing = false;
    mWrittenNodes.clear();
    mAsGuessed = true;
    auto& map = token->mAttributes;
    if (map.empty())
        return;
    if (mParked.empty() && map.size() <= kMaxParked && !mWrittenOrder.empty()) {
        mParked.swap(map);
        mParkedTag = mFinishedTag;
    } else {
        DiscardAttributes(map);
    }
}

bool XMLParser::TakeGuessed(XMLToken* token, std::wstring_view name, AttributeMap::iterator* node)
{
    auto& map = token->mAttributes;
    const size_t k = mWrittenNodes.size();
    if (k == 0 && !mParked.empty() && map.empty()) {
        // Another tag's names are seldom this one's.
        if (mParkedTag != token->mValue) {
            DiscardAttributes(mParked);
            return false;
        }
        map.swap(mParked);
        mReusing = true;
        mReused.clear();
        for (auto it = map.begin(); it != map.end(); ++it)
            mReused.push_back(it);
        mRewritten.assign(mReused.size(), 0);
    }
    if (!mReusing)
        return false;
    if (k < mWrittenOrder.size() && mWrittenOrder[k] < mReused.size()) {
        const size_t at = mWrittenOrder[k];
        if (!mRewritten[at] && std::wstring_view(mReused[at]->first) == name) {
            mRewritten[at] = 1;
            *node = mReused[at];
            mWrittenNodes.push_back(*node);
            return true;
        }
    }
    mAsGuessed = false;
    return false;
}

void XMLParser::TakeUnguessed(XMLToken* token, std::wstring& name, std::wstring& value)
{
    auto& map = token->mAttributes;
    AttributeMap::iterator node;
    if (mReusing && (node = map.find(name)) != map.end()) {
        // A parked name, or one this tag wrote already (the value is
        // replaced, as for any repeated name).
        auto reused = std::find(mReused.begin(), mReused.end(), node);
        if (reused != mReused.end())
            mRewritten[size_t(reused - mReused.begin())] = 1;
        node->second.swap(value);
    } else if (mSpareAttributes.empty()) {
        node = map.insert_or_assign(name, value).first;
    } else {
        // As insert_or_assign; the strings change places with a spare
        // node's, so that neither is copied and both keep their capacity.
        AttributeNode spare = std::move(mSpareAttributes.back());
        mSpareAttributes.pop_back();
        spare.key().swap(name);
        spare.mapped().swap(value);
        // One walk down the tree finds the place or the attribute already
        // there (a node that was not taken stays in the handle).
        auto result = map.insert(std::move(spare));
        node = result.position;
        if (!result.inserted) {
            node->second.swap(result.node.mapped());
            mSpareAttributes.push_back(std::move(result.node));
        }
    }
    mWrittenNodes.push_back(node);
    name.clear();
    value.clear();
}

void XMLParser::TakeAttribute(XMLToken* token, std::wstring& name, std::wstring& value)
{
    AttributeMap::iterator node;
    if (TakeGuessed(token, name, &node)) {
        node->second.swap(value);
        name.clear();
        value.clear();
        return;
    }
    TakeUnguessed(token, name, value);
}

void XMLParser::DropStaleAttributes(XMLToken* token)
{
    if (!mReusing)
        return;
    mReusing = false;
    for (size_t i = 0; i < mReused.size(); ++i)
        if (!mRewritten[i])
            mSpareAttributes.push_back(token->mAttributes.extract(mReused[i]));
}

void XMLParser::FinishAttributes(XMLToken* token)
{
    const bool reused = mReusing;
    DropStaleAttributes(token);
    // A tag without attributes leaves the parked ones and their order.
    if (mWrittenNodes.empty())
        return;
    // Every parked name written again where it was guessed: the order stands.
    if (reused && mAsGuessed && mWrittenNodes.size() == mWrittenOrder.size() &&
        mWrittenNodes.size() == mReused.size())
        return;
    mWrittenOrder.clear();
    const auto& map = token->mAttributes;
    if (map.size() > kMaxParked || mWrittenNodes.size() > kMaxParked)
        return;
    mFinishedTag = token->mValue;
    mReused.clear();
    for (auto it = token->mAttributes.begin(); it != token->mAttributes.end(); ++it)
        mReused.push_back(it);
    for (AttributeMap::iterator node : mWrittenNodes)
        mWrittenOrder.push_back(uint8_t(std::find(mReused.begin(), mReused.end(), node) - mReused.begin()));
}

bool XMLParser::TakePendingEnd(XMLToken* token)
{
    // The end token "</name>" of a self-closing element, as reading those
    // characters would give it.
    XMLToken& t = *token;
    t.mType = XMLToken::TYPE_END;
    t.mSection = mSection;
    t.mValue = mPendingEnd;
    t.mInstruction.clear();
    ClearAttributes(token);
    mSection.resize(mSection.size() > mPendingEnd.size() ? mSection.size() - mPendingEnd.size() - 1 : 0);
    mPendingEnd.clear();
    return true;
}

bool XMLParser::ReadPlainStartTag(const wchar_t*& from, const wchar_t* end, XMLToken* token)
{
    // The tag as the rules would read it, if it has the plain form the
    // game's files are written in and lies whole in the characters at
    // hand: a name, attributes each written name="value" with white space
    // between, and ">" or "/>". Nothing is changed until the whole tag has
    // been found to be plain; anything else is left to the rules.
    struct Range {
        const wchar_t* begin;
        const wchar_t* end;
    };
    constexpr int kMaxAttributes = 16;
    Range names[kMaxAttributes], values[kMaxAttributes];
    int count = 0;
    int lineFeeds = 0;
    auto isSpace = [](wchar_t c) { return c == L' ' || (c >= 0x09 && c <= 0x0D); };
    auto skipSpace = [&](const wchar_t* p) {
        while (p < end && isSpace(*p)) {
            lineFeeds += *p == L'\n';
            ++p;
        }
        return p;
    };

    const wchar_t* p = from + 1;
    const Range name{p, SkipWord(p, end)};
    // "<!--" before white space opens a comment.
    if (name.end == name.begin || (name.end - name.begin == 3 && std::wstring_view(name.begin, 3) == L"!--"))
        return false;
    // Its end tag is handed out as it is (TakePendingEnd).
    if (!IsPlainName(std::wstring_view(name.begin, size_t(name.end - name.begin))))
        return false;
    p = name.end;
    bool selfClosing = false;
    for (;;) {
        const wchar_t* const gapStart = p;
        p = skipSpace(p);
        if (p == end)
            return false;
        const bool gap = p > gapStart;
        if (*p == L'>')
            break;
        if (*p == L'/') {
            // "/>" right after the name or a value, or after white space.
            if (p + 1 == end || p[1] != L'>')
                return false;
            selfClosing = true;
            ++p;
            break;
        }
        // An attribute begins only after white space.
        if (!gap || count == kMaxAttributes)
            return false;
        const Range key{p, SkipWord(p, end)};
        p = key.end;
        if (key.end == key.begin || end - p < 2 || p[0] != L'=' || p[1] != L'"')
            return false;
        p += 2;
        const wchar_t* close = FindAny<L'"', L'=', L'&', L'\n'>(p, end);
        while (close < end && *close == L'\n') {
            ++lineFeeds;
            close = FindAny<L'"', L'=', L'&', L'\n'>(close + 1, end);
        }
        // An '=' in a value is dropped and an '&' decoded: the rules'.
        if (close == end || *close != L'"')
            return false;
        // A last value ending in '/' closes the element: the rules'.
        if (close > p && close[-1] == L'/')
            return false;
        names[count] = key;
        values[count] = Range{p, close};
        ++count;
        p = close + 1;
        // After a value: white space, ">" or "/>".
        if (p < end && !isSpace(*p) && *p != L'>' && *p != L'/')
            return false;
    }

    // Appended to emptied strings: the plain copy, without the checks an
    // assignment makes for text that might overlap.
    auto put = [](std::wstring& to, const Range& range) {
        to.clear();
        to.append(range.begin, size_t(range.end - range.begin));
    };
    XMLToken& t = *token;
    t.mType = XMLToken::TYPE_START;
    put(t.mValue, name);
    for (int i = 0; i < count; ++i) {
        AttributeMap::iterator node;
        if (TakeGuessed(token, std::wstring_view(names[i].begin, size_t(names[i].end - names[i].begin)), &node)) {
            put(node->second, values[i]);
            continue;
        }
        put(mAttrName, names[i]);
        put(mAttrValue, values[i]);
        TakeUnguessed(token, mAttrName, mAttrValue);
    }
    FinishAttributes(token);
    mLineNumber += lineFeeds;
    if (selfClosing)
        mPendingEnd = t.mValue;
    if (!mSection.empty())
        mSection += L'/';
    mSection += t.mValue;
    from = p + 1;
    return true;
}

bool XMLParser::NextToken(XMLToken* token)
{
    // Once the input has ended or failed it is not read on: a broken UTF-16
    // pair ends it without consuming the rest, and after an error where
    // reading would resume is meaningless.
    if (!token || mFailed || mFinished)
        return false;
    if (!mPendingEnd.empty())
        return TakePendingEnd(token);
    XMLToken& t = *token;
    std::wstring& attrName = mAttrName;
    std::wstring& attrValue = mAttrValue;

    for (;;) {
        t.mType = XMLToken::TYPE_NONE;
        t.mSection = mSection;
        t.mValue.clear();
        t.mInstruction.clear();
        ClearAttributes(&t);
        attrName.clear();
        attrValue.clear();
        bool pendingSpace = false, inQuotes = false, quoteClosed = false, haveName = false, inValue = false;
        const bool keepSpace = EqualsLiteral(t.mSection, L"Root/T");
        // Whether the value, the attribute name or its value may hold an
        // '&': runs stop at one, so only single characters add it.
        bool valueAmp = false, nameAmp = false, attrAmp = false;

        // Adds a character to the token by the rules of its type.
        auto add = [&](wchar_t c) __attribute__((always_inline)) {
            if (t.mType == XMLToken::TYPE_NONE)
                t.mType = XMLToken::TYPE_TEXT;
            if (t.mType != XMLToken::TYPE_START) {
                if (pendingSpace) {
                    t.mValue += L' ';
                    pendingSpace = false;
                }
                t.mValue += c;
                valueAmp = valueAmp || c == L'&';
                return;
            }
            if (pendingSpace) {
                // White space ends an attribute, except around '=' and
                // before a value.
                bool keep = (c == L'=' && !attrName.empty() && !inValue) ||
                            (inValue && attrValue.empty() && !quoteClosed);
                if (!keep) {
                    if (!attrName.empty()) {
                        DecodeInPlace(attrName, nameAmp);
                        DecodeInPlace(attrValue, attrAmp);
                        TakeAttribute(&t, attrName, attrValue);
                        nameAmp = attrAmp = false;
                    } else {
                        haveName = true;
                    }
                    inValue = false;
                }
                pendingSpace = false;
            }
            const bool amp = c == L'&';
            if (!haveName) {
                t.mValue += c;
                valueAmp = valueAmp || amp;
            } else if (c == L'=') {
                inValue = true;
                quoteClosed = false;
            } else if (inValue) {
                attrValue += c;
                attrAmp = attrAmp || amp;
            } else {
                attrName += c;
                nameAmp = nameAmp || amp;
            }
        };

        // Where a run of characters that the rules below would each only
        // append goes, and where the run ends; null when the next character
        // needs the rules.
        auto runTarget = [&](const wchar_t* p, const wchar_t* end, const wchar_t*& stop) -> std::wstring* {
            const int type = t.mType;
            stop = p;
            if (type == XMLToken::TYPE_COMMENT) {
                stop = FindAny<L'>'>(p, end);
                return &t.mInstruction;
            }
            if (type == XMLToken::TYPE_INSTRUCTION) {
                if (!t.mInstruction.empty()) {
                    stop = FindAny<L'>'>(p, end);
                    return &t.mInstruction;
                }
                while (stop < end && *stop != L'>' && *stop != L'&' && !IsXMLSpace(*stop))
                    ++stop;
                return &t.mValue;
            }
            if (type == XMLToken::TYPE_NONE || pendingSpace)
                return nullptr;
            if (inQuotes) {
                if (type == XMLToken::TYPE_START && haveName) {
                    stop = FindAny<L'"', L'=', L'&'>(p, end);
                    return inValue ? &attrValue : &attrName;
                }
                stop = FindAny<L'"', L'&'>(p, end);
                return &t.mValue;
            }
            // Outside quotes: a name or a word of text.
            stop = SkipWord(p, end);
            if (type != XMLToken::TYPE_START || !haveName)
                return &t.mValue;
            return inValue ? &attrValue : &attrName;
        };

        bool complete = false;
        while (!complete) {
            if (mPushBack.empty() && (mCharPos < mCharEnd || FillChars())) {
                const wchar_t* const begin = mChars.get();
                const wchar_t* const end = begin + mCharEnd;
                const wchar_t* p = begin + mCharPos;
                // Characters that the rules below would each only append, or
                // that only change the reading state, are taken here; the
                // loop stops at the first one that needs the rules.
                while (p < end) {
                    const wchar_t* stop = p;
                    std::wstring* target = runTarget(p, end, stop);
                    if (target && stop > p) {
                        // Words and names hold no line feed.
                        if (inQuotes || t.mType == XMLToken::TYPE_COMMENT || t.mType == XMLToken::TYPE_INSTRUCTION)
                            mLineNumber += int(std::count(p, stop, L'\n'));
                        target->append(p, size_t(stop - p));
                        p = stop;
                        // Appending changed nothing the scan depends on: it
                        // would stop here again at once.
                        if (p == end)
                            break;
                    }
                    const wchar_t next = *p;
                    const int type = t.mType;
                    if (type == XMLToken::TYPE_COMMENT || type == XMLToken::TYPE_INSTRUCTION)
                        break;
                    // Quotes and '=' inside a tag only change the reading state.
                    if (next == L'"' && (type == XMLToken::TYPE_START || type == XMLToken::TYPE_END)) {
                        inQuotes = !inQuotes;
                        if (!inQuotes)
                            quoteClosed = true;
                        ++p;
                        continue;
                    }
                    if (next == L'=' && type == XMLToken::TYPE_START && haveName && !pendingSpace) {
                        inValue = true;
                        quoteClosed = false;
                        ++p;
                        continue;
                    }
                    if (inQuotes)
                        break;
                    // A tag begins, or a word character starts a token or
                    // follows a gap.
                    if (next == L'<' && type == XMLToken::TYPE_NONE) {
                        if (!keepSpace && ReadPlainStartTag(p, end, &t)) {
                            mCharPos = size_t(p - begin);
                            return true;
                        }
                        t.mType = XMLToken::TYPE_START;
                        ++p;
                        continue;
                    }
                    if (IsWordChar(next)) {
                        add(next);
                        ++p;
                        continue;
                    }
                    // White space between words and tags only marks a gap.
                    if (!keepSpace && !(type == XMLToken::TYPE_START && EqualsLiteral(t.mValue, L"!--"))) {
                        while (stop < end && *stop <= 0x20 && IsXMLSpace(*stop))
                            ++stop;
                        if (stop > p) {
                            mLineNumber += int(std::count(p, stop, L'\n'));
                            if (!t.mValue.empty())
                                pendingSpace = true;
                            p = stop;
                            continue;
                        }
                    }
                    break;
                }
                mCharPos = size_t(p - begin);
                if (p == end)
                    continue;
            }

            wchar_t c = 0;
            ReadResult r = ReadChar(&c);
            if (r == ReadResult::Illegal) {
                DropStaleAttributes(&t);
                SetError(L"Illegal Character");
                return false;
            }
            if (r == ReadResult::End) {
                DropStaleAttributes(&t);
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
                valueAmp = valueAmp || (c == L'&' && &s == &t.mValue);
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
                    DropStaleAttributes(&t);
                    SetError(L"Unexpected '<'");
                    return false;
                }
                continue;
            }
            if (c == L'>') {
                if (t.mType == XMLToken::TYPE_START) {
                    bool selfClosing = false;
                    if (EqualsLiteral(attrName, L"/")) {
                        selfClosing = true;
                    } else {
                        bool completed = false;
                        if (!attrName.empty()) {
                            DecodeInPlace(attrName, nameAmp);
                            DecodeInPlace(attrValue, attrAmp);
                            completed = true;
                            if (!attrValue.empty() && attrValue.back() == L'/') {
                                // The value without its '/', decoded once
                                // more, replaces the value as written.
                                attrValue.pop_back();
                                DecodeInPlace(attrValue, attrAmp);
                                selfClosing = true;
                            }
                            TakeAttribute(&t, attrName, attrValue);
                            attrAmp = false;
                        }
                        if (!completed && !t.mValue.empty() && t.mValue.back() == L'/') {
                            t.mValue.pop_back();
                            selfClosing = true;
                        }
                    }
                    if (selfClosing) {
                        // "</name>" is read next, in its written order; a
                        // plain name is handed out as its end token at once.
                        if (IsPlainName(t.mValue)) {
                            mPendingEnd = t.mValue;
                        } else {
                            mPushBack.push_back(L'>');
                            mPushBack.insert(mPushBack.end(), t.mValue.rbegin(), t.mValue.rend());
                            mPushBack.push_back(L'/');
                            mPushBack.push_back(L'<');
                        }
                    }
                    attrName.clear();
                    FinishAttributes(&t);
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
                    const size_t open = slash == std::wstring::npos ? 0 : slash + 1;
                    if (mSection.compare(open, std::wstring::npos, t.mValue) != 0) {
                        SetError(L"End '" + t.mValue + L"' Doesn't Match Start '" + mSection.substr(open) + L"'");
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
                    DropStaleAttributes(&t);
                    SetError(L"Illegal Character");
                    return false;
                }
                add(c);
                continue;
            }
            if (!t.mValue.empty())
                pendingSpace = true;
            if (t.mType == XMLToken::TYPE_START && EqualsLiteral(t.mValue, L"!--"))
                t.mType = XMLToken::TYPE_COMMENT;
            else if (keepSpace)
                add(c);
        }

        DecodeInPlace(t.mValue, valueAmp);
        if (t.mType != XMLToken::TYPE_COMMENT)
            return true;
    }
}

} // namespace Jorl
