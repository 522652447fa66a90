#pragma once
// The engine's lenient XML reader. A caller opens a file through the
// archive-aware file calls and pulls one token at a time:
//
//   Jorl::XMLParser parser;
//   if (!parser.Open(path) || parser.HasFailed()) return false;
//   Jorl::XMLToken token;
//   while (parser.NextToken(&token)) { ... token.mType, mValue, mAttributes ... }
//
// A self-closing element arrives as a start token followed by its end token.
// Text has its runs of white space collapsed to one space and trimmed,
// except directly inside the root's "T" elements (section "Root/T"), where
// every white-space character stays. Values, attribute names and attribute
// values have their entities decoded. Comments are skipped.
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

struct PakFile;

namespace Jorl {

struct XMLToken {
    enum Type : int32_t {
        TYPE_NONE = 0,
        TYPE_START = 1,
        TYPE_END = 2,
        TYPE_TEXT = 3,
        TYPE_INSTRUCTION = 4,
        TYPE_COMMENT = 5, // never handed to the caller
    };

    int32_t mType = TYPE_NONE;
    // The names of the elements open when the token began, joined by "/".
    std::wstring mSection;
    // Start and end tag: the tag name; text: the text; instruction: its target.
    std::wstring mValue;
    // An instruction's text after its target, from the white space on.
    std::wstring mInstruction;
    std::map<std::wstring, std::wstring> mAttributes;
};

// False for a null token, else whether the token carries the attribute.
bool HasAttribute(const XMLToken* token, const std::wstring& name);
// The attribute's text, or the fallback when the token lacks it.
std::wstring AttributeText(const XMLToken& token, const std::wstring& name, const std::wstring& fallback = {});
// The attribute as an integer (0 when it does not parse), or the fallback
// when the token lacks it.
int AttributeInt(const XMLToken& token, const std::wstring& name, int fallback = 0);
// The same for a name written in the code: looked up without making a
// string of it (readers ask for a few names of every element).
bool HasAttribute(const XMLToken* token, const wchar_t* name);
std::wstring AttributeText(const XMLToken& token, const wchar_t* name, const std::wstring& fallback = {});
int AttributeInt(const XMLToken& token, const wchar_t* name, int fallback = 0);

class XMLParser {
public:
    enum Encoding {
        ENCODING_BYTE = 0,  // one byte per character
        ENCODING_UTF8 = 1,
        ENCODING_UTF16 = 2, // byte order from the mark, little-endian without one
        ENCODING_UTF16LE = 3,
        ENCODING_UTF16BE = 4,
    };

    XMLParser();
    virtual ~XMLParser();
    XMLParser(const XMLParser&) = delete;
    XMLParser& operator=(const XMLParser&) = delete;

    // Forces a decoder (before Open); other values change nothing. Without
    // it, Open reads UTF-16 after the mark FF FE or FE FF, UTF-8 after
    // EF BB BF, and one byte per character otherwise.
    void SetEncoding(int mode);
    bool Open(const std::string& path);
    // Fills the token; false at the end of the input or on an error
    // (HasFailed tells which). On an error the token is left as far as it
    // was filled. Once it has given false every later call gives false.
    bool NextToken(XMLToken* token);

    bool HasFailed() const { return mFailed; }
    int GetLineNumber() const { return mLineNumber; }
    std::string GetFileName() const { return mFileName; }
    const std::wstring& GetErrorText() const { return mErrorText; }

private:
    enum class ReadResult { Ok, End, Illegal };
    using AttributeMap = std::map<std::wstring, std::wstring>;
    using AttributeNode = AttributeMap::node_type;

    void SetError(const std::wstring& text);
    void Reset();
    bool FillBuffer();
    bool GetByte(uint8_t* byte);
    ReadResult ReadChar(wchar_t* c);
    // Decodes the next block of characters; false when none came.
    bool FillChars();
    ReadResult DecodeChar(wchar_t* c);
    ReadResult ReadByteChar(wchar_t* c);
    ReadResult ReadUTF8Char(wchar_t* c);
    ReadResult ReadUTF16Char(wchar_t* c);
    ReadResult ReadUTF16FixedChar(wchar_t* c, bool bigEndian);
    bool ReadUnit(uint16_t* unit, bool bigEndian);
    // Adds or replaces the attribute; takes the strings' text and leaves
    // them empty.
    void TakeAttribute(XMLToken* token, std::wstring& name, std::wstring& value);
    // The tag's next attribute is the parked one of that name at the place
    // the noted order guesses: its node, for the value. False otherwise,
    // and then TakeUnguessed adds it.
    bool TakeGuessed(XMLToken* token, std::wstring_view name, AttributeMap::iterator* node);
    void TakeUnguessed(XMLToken* token, std::wstring& name, std::wstring& value);
    // Empties the token's attributes at the start of a token: parked whole
    // for the next start tag, or their nodes kept for later tokens.
    void ClearAttributes(XMLToken* token);
    // A start tag's attributes are complete: the parked ones it did not
    // write again go, and the order it wrote them in is noted.
    void FinishAttributes(XMLToken* token);
    // The token failed: the parked attributes it has not written go.
    void DropStaleAttributes(XMLToken* token);
    void DiscardAttributes(AttributeMap& map);
    bool TakePendingEnd(XMLToken* token);
    // A start tag of the plain form read whole from `from` (its '<') in
    // the decoded characters; false, and nothing changed, for any other.
    bool ReadPlainStartTag(const wchar_t*& from, const wchar_t* end, XMLToken* token);

    std::string mFileName;
    std::wstring mErrorText;
    int mLineNumber = 0;
    PakFile* mFile = nullptr;
    bool mFailed = false;
    std::vector<wchar_t> mPushBack;
    std::wstring mSection;
    int mDecoder = ENCODING_UTF8;
    bool mEncodingForced = false;
    bool mByteOrderMarkPending = false;
    bool mSwapBytes = false;

    // Reads go through the file calls a block at a time.
    std::unique_ptr<uint8_t[]> mBuffer;
    size_t mBufferPos = 0;
    size_t mBufferEnd = 0;
    bool mInputEnded = false;
    bool mFinished = false;

    // Decoded characters not read yet, and what stopped the decoding once
    // they are used up (Ok: more may come).
    std::unique_ptr<wchar_t[]> mChars;
    size_t mCharPos = 0;
    size_t mCharEnd = 0;
    ReadResult mCharStop = ReadResult::Ok;
    // The low half of a pair whose high half the decoder just gave.
    wchar_t mLowSurrogate = 0;

    // Storage kept from token to token: the attribute being read, and map
    // nodes whose strings keep their capacity.
    std::wstring mAttrName;
    std::wstring mAttrValue;
    std::vector<AttributeNode> mSpareAttributes;
    // The last start tag's attributes, parked whole while the tokens after
    // it pass, and for each attribute in the order the tag wrote them its
    // place in key order. Tags of one name in a row often write the same
    // names in the same order (a list of players): the next one takes the
    // parked tree over and swaps its values in, checking each name at the
    // place guessed, and the tree is neither searched nor rebalanced.
    static constexpr size_t kMaxParked = 32;
    AttributeMap mParked;
    std::wstring mParkedTag;
    std::vector<uint8_t> mWrittenOrder;
    // The name of the start tag whose order mWrittenOrder holds.
    std::wstring mFinishedTag;
    // While a start tag takes the parked tree over: its nodes in key order
    // and whether the tag has written each again.
    bool mReusing = false;
    std::vector<AttributeMap::iterator> mReused;
    std::vector<uint8_t> mRewritten;
    // The nodes the current start tag wrote, in its order; whether each
    // was where the noted order guessed.
    std::vector<AttributeMap::iterator> mWrittenNodes;
    bool mAsGuessed = true;
    // A self-closing element's end token, handed out by the next call (the
    // raw name; empty for none).
    std::wstring mPendingEnd;
};

} // namespace Jorl
