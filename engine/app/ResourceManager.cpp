/*
 * Turns resource-list XML elements into image, sound and font records, loads them one per step,
 * and hands them out by id. ReadSection passes each start tag to an element reader. Each reader
 * goes through ReadRecord and ReadCommonAttributes, which put the record in its kind's map by id
 * and in the list for new records. StartLoadingGroup points mCurrentList and mLoadCursor at a
 * group's list, and LoadNextResource advances that cursor, calling the load method for the
 * record's kind. Fail keeps only the first error in mErrorText and mHadError; that error halts
 * loading until a later start clears it, and the getters throw it as a ResourceManagerException.
 */
#include "engine/app/ResourceManager.h"

#include "engine/app/AppBase.h"
#include "engine/display/DDImage.h"
#include "engine/font/FontData.h"
#include "engine/font/ImageFont.h"
#include "engine/font/SysFont.h"
#include "engine/image/ImageLib.h"
#include "engine/sound/SoundManager.h"
#include "engine/util/Folders.h"
#include "engine/util/Format.h"
#include "engine/util/Path.h"
#include "engine/util/StringUtil.h"
#include "engine/xml/XMLParser.h"

#include <climits>
#include <cstdlib>
#include <cwctype>

namespace Jorl {

namespace {

// More animation frames than this are refused: the frame tables are built
// in memory before anything is drawn.
constexpr int kMaxAnimationFrames = 65536;

// Space plus the control characters from tab to carriage return, which covers tab, line feed,
// vertical tab, form feed and carriage return.
bool IsSpace(wchar_t c) { return c == L' ' || (c >= L'\t' && c <= L'\r'); }

// A decimal integer after optional white space and a sign, up to the first
// other character; 0 without digits. Values beyond int are held at its ends.
int ReadInt(const std::wstring& text, size_t pos = 0)
{
    while (pos < text.size() && IsSpace(text[pos]))
        ++pos;
    bool negative = false;
    if (pos < text.size() && (text[pos] == L'+' || text[pos] == L'-'))
        negative = text[pos++] == L'-';
    long long value = 0;
    for (; pos < text.size() && text[pos] >= L'0' && text[pos] <= L'9'; ++pos) {
        value = value * 10 + (text[pos] - L'0');
        // The clamp at INT_MAX + 1 keeps the long long from overflowing and still lets
        // "-2147483648" negate to exactly INT_MIN, while "99999999999" clamps to 2147483648 and
        // comes back as INT_MAX.
        if (value > 1LL + INT_MAX)
            value = 1LL + INT_MAX;
    }
    if (negative)
        value = -value;
    if (value > INT_MAX)
        return INT_MAX;
    if (value < INT_MIN)
        return INT_MIN;
    return int(value);
}

// A hexadecimal number with an optional "0x"; false (and `out` untouched)
// without a digit. Digits beyond 32 bits keep the low ones.
bool ReadHex(const std::wstring& text, uint32_t& out)
{
    size_t pos = 0;
    while (pos < text.size() && IsSpace(text[pos]))
        ++pos;
    // The "0x" is skipped only when a hex digit follows it, so "0x" alone reads its '0' as the
    // digit and gives 0 with true.
    if (pos + 1 < text.size() && text[pos] == L'0' && (text[pos + 1] == L'x' || text[pos + 1] == L'X') &&
        pos + 2 < text.size() && std::iswxdigit(wint_t(text[pos + 2])))
        pos += 2;
    uint32_t value = 0;
    size_t digits = 0;
    for (; pos < text.size() && std::iswxdigit(wint_t(text[pos])); ++pos, ++digits) {
        const wchar_t c = text[pos];
        // OR-ing 0x20 lowercases 'A' to 'F'; for example 'B' (0x42) becomes 'b', and 'b' - 'a' +
        // 10 gives 11.
        const uint32_t d = c <= L'9' ? uint32_t(c - L'0') : uint32_t((c | 0x20) - L'a' + 10);
        // Each shift pushes the oldest digit out of the top, so "123456789" keeps 0x23456789.
        value = (value << 4) | d;
    }
    if (digits == 0)
        return false;
    out = value;
    return true;
}

// A floating-point number; false (and `out` untouched) when there is none.
bool ReadDouble(const std::wstring& text, double& out)
{
    const std::string narrow = WStringToString(text);
    char* end = nullptr;
    // strtod skips leading white space and stops at the first character that can't continue the
    // number, so "0.5dB" reads as 0.5.
    const double value = std::strtod(narrow.c_str(), &end);
    if (end == narrow.c_str())
        return false;
    out = value;
    return true;
}

// The pointer points into the token's own attribute map, so it is valid only while the token
// lives.
const std::wstring* Attribute(const XMLToken& token, const wchar_t* name)
{
    auto it = token.mAttributes.find(name);
    return it == token.mAttributes.end() ? nullptr : &it->second;
}

// Only presence counts, so nopal="false" still sets the flag.
bool HasFlag(const XMLToken& token, const wchar_t* name) { return token.mAttributes.count(name) != 0; }

std::string NarrowAttribute(const XMLToken& token, const wchar_t* name)
{
    const std::wstring* value = Attribute(token, name);
    return value ? WStringToString(*value) : std::string();
}

// rfind starting at 0 can match only at position 0, so this is a prefix test that never searches
// the rest of the text.
bool StartsWith(const std::string& text, const char* prefix) { return text.rfind(prefix, 0) == 0; }

} // namespace

// Each comma-separated field is read by ReadInt from its start, and a field without digits gives
// 0. The list always gets at least one entry: "10, 20,x" gives {10, 20, 0}, "1,,2" gives {1, 0,
// 2}, and empty text gives {0}.
void ParseIntList(const std::wstring& text, std::vector<int>& list)
{
    list.clear();
    size_t pos = 0;
    for (;;) {
        list.push_back(ReadInt(text, pos));
        const size_t comma = text.find(L',', pos);
        if (comma == std::wstring::npos)
            return;
        pos = comma + 1;
    }
}

// --- Records ---

void ResourceManager::ImageRes::DeleteResource() { mImage.Release(); }

void ResourceManager::SoundRes::DeleteResource()
{
    // A release happens only when an id was loaded and the sound manager that holds it is known.
    if (mSoundId >= 0 && mSoundManager)
        mSoundManager->ReleaseSound(uint32_t(mSoundId));
    // Resetting to -1 makes LoadNextResource load the sound again and makes GetSoundOrThrow treat
    // it as not loaded.
    mSoundId = -1;
}

// DeleteMap calls DeleteResource before delete, so this runs a second time; the pointers nulled by
// the first call make the second one do nothing.
ResourceManager::FontRes::~FontRes() { DeleteResource(); }

void ResourceManager::FontRes::DeleteResource()
{
    // The font goes first, then the picture that an image font made from mFontImage was built on.
    delete mFont;
    mFont = nullptr;
    delete mFontImage;
    mFontImage = nullptr;
}

// --- The manager ---

ResourceManager::ResourceManager(JorlAppBase* application) : mApplication(application) {}

ResourceManager::~ResourceManager()
{
    DeleteMap(mImageMap);
    DeleteMap(mSoundMap);
    DeleteMap(mFontMap);
}

void ResourceManager::DeleteMap(ResMap& map)
{
    // Frees both the loaded resource and the record itself; the pointers in mGroupLists are left
    // as they are.
    for (auto& [id, res] : map) {
        res->DeleteResource();
        delete res;
    }
    map.clear();
}

bool ResourceManager::Fail(const std::string& message)
{
    // Only the first error since the last ClearError is kept, so the text names the first cause
    // and later failures just return false.
    if (mHadError)
        return false;
    mHadError = true;
    mErrorText = message;
    if (mParser) {
        if (mParser->GetLineNumber() > 0)
            mErrorText += FormatString(" on Line %d", mParser->GetLineNumber());
        if (!mParser->GetFileName().empty())
            mErrorText += " in File '" + mParser->GetFileName() + "'";
    }
    return false;
}

void ResourceManager::ClearError()
{
    mErrorText.clear();
    mHadError = false;
}

ResourceManager::ResList& ResourceManager::ListForNewRecords()
{
    // After StartLoadingGroup, new records go into the list being loaded; otherwise they go into
    // the current group's list, which is made on first use.
    return mCurrentList ? *mCurrentList : mGroupLists[mCurrentGroup];
}

bool ResourceManager::ReadCommonAttributes(const XMLToken& token, BaseRes* res, ResMap& map)
{
    // Reset on each call, so ReadRecord sees only this call's duplicate.
    mLastWasDuplicate = false;
    const std::wstring* path = Attribute(token, L"path");
    // A missing or empty path fails here, and this also keeps the narrow[0] read below in range.
    if (!path || path->empty())
        return Fail("No path specified.");

    res->mAttributes = token.mAttributes;
    res->mFromProgram = false;
    const std::string narrow = WStringToString(*path);
    // A path starting with '!' is a marker, such as "!sys:Arial" or "!ref:id" for fonts, and never
    // gets the default path; only the exact "!program" marks the record as supplied by the
    // program.
    if (narrow[0] == '!') {
        res->mPath = narrow;
        res->mFromProgram = narrow == "!program";
    } else {
        res->mPath = mDefaultPath + narrow;
    }
    // The id comes from the attribute or from the path's file-name part, and mIdPrefix is put in
    // front either way with no separator.
    if (const std::wstring* id = Attribute(token, L"id"))
        res->mId = mIdPrefix + WStringToString(*id);
    else
        res->mId = mIdPrefix + GetFileNamePart(res->mPath, true);
    res->mGroup = mCurrentGroup;

    // emplace never replaces an existing entry. On a duplicate the old record stays in the map,
    // this record goes into no list, and mLastWasDuplicate tells ReadRecord what happened.
    if (map.emplace(res->mId, res).second) {
        ListForNewRecords().push_back(res);
        return true;
    }
    mLastWasDuplicate = true;
    return Fail("Resource already defined.");
}

template <typename Res>
Res* ResourceManager::ReadRecord(const XMLToken& token, ResMap& map)
{
    Res* res = new Res;
    if (ReadCommonAttributes(token, res, map))
        return res;
    // A failed record is deleted unless the failure was a duplicate id and redefinition is
    // allowed.
    if (!(mLastWasDuplicate && mAllowRedefinition)) {
        delete res;
        return nullptr;
    }
    // Redefinition is not an error, so the duplicate's Fail is cleared.
    ClearError();
    // The cast holds because each map holds only one kind of record. The caller's element reader
    // then overwrites the type-specific fields of the existing record it gets back.
    Res* existing = static_cast<Res*>(map[res->mId]);
    existing->mPath = res->mPath;
    existing->mAttributes = res->mAttributes;
    delete res;
    return existing;
}

bool ResourceManager::ReadImageElement(const XMLToken& token)
{
    ImageRes* res = ReadRecord<ImageRes>(token, mImageMap);
    if (!res)
        return false;

    if (HasFlag(token, L"nopal"))
        res->mPalettise = false;
    if (HasFlag(token, L"a4r4g4b4"))
        res->mA4R4G4B4 = true;
    if (HasFlag(token, L"a8r8g8b8"))
        res->mA8R8G8B8 = true;
    if (HasFlag(token, L"ddsurface"))
        res->mDDSurface = true;
    // nobits3d and nobits2d apply only when the application's 3D acceleration matches them; with
    // no application the manager counts as not 3D.
    const bool threeD = mApplication && mApplication->Is3DAccelerated();
    if (HasFlag(token, L"nobits") || (threeD && HasFlag(token, L"nobits3d")) ||
        (!threeD && HasFlag(token, L"nobits2d")))
        res->mNoBits = true;
    if (HasFlag(token, L"minsubdivide"))
        res->mMinSubdivide = true;
    // The alpha file paths get the default path without the '!' handling given to the main path.
    if (const std::wstring* value = Attribute(token, L"alphaimage"))
        res->mAlphaImagePath = mDefaultPath + WStringToString(*value);
    if (const std::wstring* value = Attribute(token, L"alphagrid"))
        res->mAlphaGridPath = mDefaultPath + WStringToString(*value);
    if (const std::wstring* value = Attribute(token, L"variant"))
        res->mVariant = WStringToString(*value);
    // A value without a hex digit leaves the default 0xFFFFFF in place.
    if (const std::wstring* value = Attribute(token, L"alphacolor"))
        ReadHex(*value, res->mAlphaColor);

    // Cel drawing divides by the rows and columns: below 1 they are refused
    // and the record keeps a single cel.
    const int rows = Attribute(token, L"rows") ? ReadInt(*Attribute(token, L"rows")) : 1;
    const int cols = Attribute(token, L"cols") ? ReadInt(*Attribute(token, L"cols")) : 1;
    // By now ReadRecord has already put the record in the map and list, so a failure here or below
    // leaves it there with the fields set so far.
    if (rows < 1 || cols < 1)
        return Fail("Rows and cols must be at least 1.");
    res->mRows = rows;
    res->mCols = cols;
    // Computed in 64 bits and capped at INT_MAX, so rows="4" cols="3" gives a default total of 12.
    // An explicit total is used as read.
    const long long cels = (long long)rows * cols;
    res->mTotal = Attribute(token, L"total") ? ReadInt(*Attribute(token, L"total"))
                                              : int(cels > INT_MAX ? INT_MAX : cels);

    int kind = CelAnimation::KIND_NONE;
    if (const std::wstring* value = Attribute(token, L"anim")) {
        std::wstring anim = *value;
        // Only ASCII letters are lowered, so "Loop" and "LOOP" both match "loop".
        for (wchar_t& c : anim)
            if (c >= L'A' && c <= L'Z')
                c = wchar_t(c - L'A' + L'a');
        if (anim == L"none")
            kind = CelAnimation::KIND_NONE;
        else if (anim == L"once")
            kind = CelAnimation::KIND_ONCE;
        else if (anim == L"pingpong")
            kind = CelAnimation::KIND_PING_PONG;
        else if (anim == L"loop")
            kind = CelAnimation::KIND_LOOP;
        else
            return Fail("Invalid animation type.");
    }
    // Starting from a fresh CelAnimation stops a redefined record from keeping a frame table from
    // its earlier definition.
    res->mAnimation = CelAnimation();
    res->mAnimation.mKind = kind;
    if (kind != CelAnimation::KIND_NONE) {
        // The frame count is checked before Build makes its tables.
        if (res->mTotal > kMaxAnimationFrames)
            return Fail("Too many animation frames.");
        if (const std::wstring* value = Attribute(token, L"framedelay"))
            res->mAnimation.mFrameDelay = ReadInt(*value);
        // The begin and end delays default to 0 when missing.
        const int begin = Attribute(token, L"begindelay") ? ReadInt(*Attribute(token, L"begindelay")) : 0;
        const int end = Attribute(token, L"enddelay") ? ReadInt(*Attribute(token, L"enddelay")) : 0;
        if (const std::wstring* value = Attribute(token, L"perframedelay"))
            ParseIntList(*value, res->mAnimation.mPerFrameDelays);
        if (const std::wstring* value = Attribute(token, L"framemap"))
            ParseIntList(*value, res->mAnimation.mFrameMap);
        if (!res->mAnimation.Build(res->mTotal, begin, end))
            return Fail("Animation too long.");
    }
    return true;
}

bool ResourceManager::ReadSoundElement(const XMLToken& token)
{
    SoundRes* res = ReadRecord<SoundRes>(token, mSoundMap);
    if (!res)
        return false;
    // A value that won't parse leaves -1, which LoadSoundRes reads as no volume given.
    if (const std::wstring* value = Attribute(token, L"volume"))
        ReadDouble(*value, res->mVolume);
    if (const std::wstring* value = Attribute(token, L"pan"))
        res->mPan = ReadInt(*value);
    return true;
}

bool ResourceManager::ReadFontElement(const XMLToken& token)
{
    FontRes* res = ReadRecord<FontRes>(token, mFontMap);
    if (!res)
        return false;
    res->mImagePath = NarrowAttribute(token, L"image");
    res->mTags = NarrowAttribute(token, L"tags");
    // Only "!sys:" paths continue from here; other fonts need no more fields.
    if (!StartsWith(res->mPath, "!sys:"))
        return true;
    res->mSysFont = true;
    // Drops the five characters of "!sys:", so "!sys:Arial" leaves "Arial".
    res->mPath = res->mPath.substr(5);
    const std::wstring* size = Attribute(token, L"size");
    res->mSize = size ? ReadInt(*size) : 0;
    // A size that is missing or below 1 fails.
    if (res->mSize < 1)
        return Fail("SysFont needs point size");
    res->mBold = HasFlag(token, L"bold");
    res->mItalic = HasFlag(token, L"italic");
    res->mShadow = HasFlag(token, L"shadow");
    res->mUnderline = HasFlag(token, L"underline");
    return true;
}

bool ResourceManager::ReadSetDefaultsElement(const XMLToken& token)
{
    if (const std::wstring* path = Attribute(token, L"path")) {
        // An empty path drops the default rather than rooting every path.
        const std::string value = RemoveTrailingSlash(WStringToString(*path));
        // The emptiness test is on the raw attribute. Both "gfx" and "gfx/" give "gfx/", and
        // path="" clears the default.
        mDefaultPath = path->empty() ? std::string() : value + "/";
    }
    if (const std::wstring* prefix = Attribute(token, L"idprefix"))
        mIdPrefix = RemoveTrailingSlash(WStringToString(*prefix));
    return true;
}

bool ResourceManager::ReadSection()
{
    XMLToken token;
    for (;;) {
        // A missing parser or the end of its tokens returns false without Fail, so no error text
        // is recorded.
        if (!mParser || !mParser->NextToken(&token))
            return false;
        switch (token.mType) {
        case XMLToken::TYPE_START: {
            bool read;
            if (token.mValue == L"Image")
                read = ReadImageElement(token);
            else if (token.mValue == L"Sound")
                read = ReadSoundElement(token);
            else if (token.mValue == L"Font")
                read = ReadFontElement(token);
            else if (token.mValue == L"SetDefaults")
                read = ReadSetDefaultsElement(token);
            else
                return Fail("Invalid Section '" + WStringToString(token.mValue) + "'");
            if (!read)
                return false;
            // The token right after an element's start must be its end, so any element with text
            // or children inside it fails.
            XMLToken end;
            if (!mParser->NextToken(&end))
                return false;
            if (end.mType != XMLToken::TYPE_END)
                return Fail("Unexpected element found.");
            break;
        }
        case XMLToken::TYPE_TEXT:
            return Fail("Element Not Expected '" + WStringToString(token.mValue) + "'");
        // The section's own end tag ends the reading with success.
        case XMLToken::TYPE_END:
            return true;
        // Other token types are passed over.
        default:
            break;
        }
    }
}

// --- Loading ---

void ResourceManager::StartLoadingGroup(const std::string& group)
{
    ClearError();
    mCurrentGroup = group;
    // operator[] makes an empty list for an unknown group, so loading that group loads nothing.
    mCurrentList = &mGroupLists[group];
    // A std::list iterator stays valid when ReadSection appends to the list, so records added
    // later are still reached.
    mLoadCursor = mCurrentList->begin();
}

bool ResourceManager::LoadNextResource()
{
    // Once an error is recorded, nothing more loads until StartLoadingGroup or LoadGroup clears
    // it.
    if (mHadError || !mCurrentList)
        return false;
    while (mLoadCursor != mCurrentList->end()) {
        BaseRes* res = *mLoadCursor;
        // The cursor moves before the load, so a resource that fails is not tried again on the
        // next call.
        ++mLoadCursor;
        // Records supplied by the program and records already loaded are passed over. One call
        // loads at most one resource: true means one was loaded, and false means the list is done
        // or a load failed with HadError set.
        if (res->mFromProgram)
            continue;
        switch (res->mType) {
        case BaseRes::TYPE_IMAGE: {
            auto* image = static_cast<ImageRes*>(res);
            if (image->mImage.GetImage())
                continue;
            return LoadImageRes(image);
        }
        case BaseRes::TYPE_SOUND: {
            auto* sound = static_cast<SoundRes*>(res);
            if (sound->mSoundId != -1)
                continue;
            return LoadSoundRes(sound);
        }
        case BaseRes::TYPE_FONT: {
            auto* font = static_cast<FontRes*>(res);
            if (font->mFont)
                continue;
            return LoadFontRes(font);
        }
        default:
            continue;
        }
    }
    return false;
}

bool ResourceManager::LoadGroup(const std::string& group)
{
    ClearError();
    StartLoadingGroup(group);
    while (LoadNextResource()) {
    }
    if (mHadError)
        return false;
    // The group counts as loaded only when every load succeeded.
    mLoadedGroups.insert(group);
    return true;
}

// Called after each successful load; it does nothing here.
void ResourceManager::ResourceLoaded(BaseRes*) {}

bool ResourceManager::LoadImageRes(ImageRes* res)
{
    if (!mApplication)
        return Fail(FormatString("Failed to load image: %s", res->mPath.c_str()));
    // The picture's making is its reading and the alpha files of the record
    // that makes it; nobody is handed it before they are in. A missing or
    // misfit alpha file fails this record only: the picture as read stays
    // shared, for the other records of the same picture and variant.
    bool alphaApplied = true;
    auto make = [this, res, &alphaApplied](MemoryImage& made) {
        auto* image = dynamic_cast<DDImage*>(&made);
        if (!image)
            return false;
        alphaApplied = ApplyAlphaFiles(res, image);
        image->ScanAlphaFlags();
        return true;
    };
    // The record's alpha color is set only around the shared-image call and restored right after
    // it, so it affects this load alone.
    ImageLib::gAlphaComposeColor = res->mAlphaColor;
    SharedImageHandle handle = mApplication->GetSharedImage(res->mPath, res->mVariant, nullptr, make);
    ImageLib::gAlphaComposeColor = ImageLib::kDefaultAlphaComposeColor;
    if (!handle.GetDDImage())
        return Fail(FormatString("Failed to load image: %s", res->mPath.c_str()));
    if (!alphaApplied)
        return false; // the alpha file's error stands
    // Every record treats the picture it shares, the first and the later
    // ones alike, so the last record's cels and flags stand. Under the
    // table's lock: another record may be treating it on another thread.
    mApplication->ChangeSharedImage(handle, [res](MemoryImage& image) {
        if (auto* dd = dynamic_cast<DDImage*>(&image))
            TreatImage(*res, *dd);
    });
    // The record keeps the handle; DeleteResource releases it.
    res->mImage = handle;
    ResourceLoaded(res);
    return true;
}

bool ResourceManager::ApplyAlphaFiles(ImageRes* res, DDImage* image)
{
    // The alpha image goes first, and a failed alpha image skips the grid.
    if (!res->mAlphaImagePath.empty() && !ApplyAlphaImage(res, image))
        return false;
    return res->mAlphaGridPath.empty() || ApplyAlphaGrid(res, image);
}

void ResourceManager::TreatImage(const ImageRes& res, DDImage& image)
{
    // The flags are scanned again before mHasAlpha is read below.
    image.ScanAlphaFlags();
    image.mReleaseBitsWish = res.mNoBits;
    // A surface is requested only for pictures with no alpha, and such a picture also has its bits
    // released.
    if (res.mDDSurface) {
        if (!image.mHasAlpha) {
            image.mSurfaceWanted = true;
            image.mReleaseBitsWish = true;
        }
    }
    // A picture with a surface only records the wish; any other picture is converted now.
    if (res.mPalettise) {
        if (image.mSurface)
            image.mPalettisedWish = true;
        else
            image.ConvertToPalette();
    }
    if (res.mA4R4G4B4)
        image.mTextureFlags |= MemoryImage::TEXTURE_A4R4G4B4;
    if (res.mA8R8G8B8)
        image.mTextureFlags |= MemoryImage::TEXTURE_A8R8G8B8;
    if (res.mMinSubdivide)
        image.mTextureFlags |= MemoryImage::TEXTURE_MIN_SUBDIVIDE;
    if (res.mAnimation.mKind != CelAnimation::KIND_NONE)
        image.mAnimation = std::make_unique<CelAnimation>(res.mAnimation);
    image.mCelRows = res.mRows;
    image.mCelColumns = res.mCols;
    // The release comes last, so every step above runs on the pixels first.
    if (image.mReleaseBitsWish)
        image.ReleaseBits();
}

bool ResourceManager::ApplyAlphaImage(ImageRes* res, MemoryImage* image)
{
    std::unique_ptr<ImageLib::Image> alpha = ImageLib::LoadImageFile(res->mAlphaImagePath, true);
    if (!alpha)
        return Fail(FormatString("Failed to load image: %s", res->mAlphaImagePath.c_str()));
    uint32_t* pixels = image->GetPixels();
    // The alpha image must be exactly the picture's size, and the picture must have pixels.
    if (!pixels || alpha->GetWidth() != image->mWidth || alpha->GetHeight() != image->mHeight)
        return Fail(FormatString("AlphaImage size mismatch between %s and %s", res->mPath.c_str(),
                                 res->mAlphaImagePath.c_str()));
    const uint32_t* bits = alpha->GetBits();
    const size_t count = size_t(image->mWidth) * size_t(image->mHeight);
    for (size_t i = 0; i < count; ++i)
        pixels[i] = (pixels[i] & 0x00FFFFFF) | ((bits[i] & 0xFF) << 24);
    image->MarkBitsChanged();
    return true;
}

bool ResourceManager::ApplyAlphaGrid(ImageRes* res, MemoryImage* image)
{
    std::unique_ptr<ImageLib::Image> alpha = ImageLib::LoadImageFile(res->mAlphaGridPath, true);
    if (!alpha)
        return Fail(FormatString("Failed to load image: %s", res->mAlphaGridPath.c_str()));
    // Integer division, so a picture 100 wide with 3 columns has cels 33 wide, and its last column
    // of pixels is left as it was.
    const int celWidth = image->mWidth / res->mCols;
    const int celHeight = image->mHeight / res->mRows;
    uint32_t* pixels = image->GetPixels();
    // The grid must be the size of one cel.
    if (!pixels || alpha->GetWidth() != celWidth || alpha->GetHeight() != celHeight)
        return Fail(FormatString("GridAlphaImage size mismatch between %s and %s", res->mPath.c_str(),
                                 res->mAlphaGridPath.c_str()));
    const uint32_t* bits = alpha->GetBits();
    for (int row = 0; row < res->mRows; ++row) {
        for (int col = 0; col < res->mCols; ++col) {
            for (int y = 0; y < celHeight; ++y) {
                // The same grid is laid over every cel. This points to row y of the cel at (row,
                // col) in the full picture.
                uint32_t* line = pixels + size_t(row * celHeight + y) * size_t(image->mWidth) +
                                 size_t(col * celWidth);
                const uint32_t* from = bits + size_t(y) * size_t(celWidth);
                for (int x = 0; x < celWidth; ++x)
                    line[x] = (line[x] & 0x00FFFFFF) | ((from[x] & 0xFF) << 24);
            }
        }
    }
    image->MarkBitsChanged();
    return true;
}

bool ResourceManager::LoadSoundRes(SoundRes* res)
{
    SoundManager* sounds = mApplication ? mApplication->mSoundManager : nullptr;
    // With no application or sound manager the id is -1, which fails as out of free ids.
    const int id = sounds ? sounds->GetFreeSoundId() : -1;
    if (id < 0)
        return Fail("Out of free sound ids");
    if (!sounds->LoadSound(uint32_t(id), res->mPath))
        return Fail(FormatString("Failed to load sound: %s", res->mPath.c_str()));
    // Volume is set only when it was given (not negative), and pan only when it is not 0.
    if (res->mVolume >= 0)
        sounds->SetBaseVolume(uint32_t(id), res->mVolume);
    if (res->mPan != 0)
        sounds->SetBasePan(uint32_t(id), res->mPan);
    res->mSoundId = id;
    // The manager is kept so DeleteResource releases the id with the same manager.
    res->mSoundManager = sounds;
    ResourceLoaded(res);
    return true;
}

bool ResourceManager::LoadFontRes(FontRes* res)
{
    // The kinds are tried in this order: system font, single-picture font, "!ref:" copy, then an
    // image font read from the path.
    Font* font = nullptr;
    if (res->mSysFont) {
        // Windows 9x drew bold by drawing twice; no such system here.
        const bool doubleDraw = res->mBold && IsWindows9x();
        auto* sysFont = new SysFont(res->mPath, res->mSize, res->mBold && !doubleDraw, res->mItalic, res->mUnderline);
        sysFont->mDoubleDraw = doubleDraw;
        sysFont->mShadow = res->mShadow;
        font = sysFont;
    } else if (!res->mImagePath.empty()) {
        DDImage* image = mApplication ? mApplication->GetImage(res->mImagePath, true) : nullptr;
        if (!image)
            return Fail(FormatString("Failed to load image: %s", res->mImagePath.c_str()));
        // Deletes any picture from an earlier load of this record before keeping the new one.
        delete res->mFontImage;
        res->mFontImage = image;
        font = new ImageFont(image);
    } else if (StartsWith(res->mPath, "!ref:")) {
        // The referenced font must already be loaded, for example by coming earlier in the load
        // order.
        const std::string id = res->mPath.substr(5);
        Font* other = GetLoadedFont(id);
        if (!other)
            return Fail("Ref font not found: " + id);
        // The duplicate belongs to this record, so deleting it leaves the referenced font alone.
        font = other->Duplicate();
    } else {
        font = new ImageFont(mApplication, res->mPath);
    }

    // Only image fonts are checked for loaded data and given tags.
    if (auto* imageFont = dynamic_cast<ImageFont*>(font)) {
        if (!imageFont->mFontData || !imageFont->mFontData->mLoaded) {
            // In the single-picture case the picture stays in mFontImage and goes with the
            // record's DeleteResource.
            delete font;
            return Fail(FormatString("Failed to load font: %s", res->mPath.c_str()));
        }
        if (!res->mTags.empty()) {
            // Tags are separated by commas, blanks, line ends or tabs.
            size_t pos = 0;
            while (pos < res->mTags.size()) {
                // "big, bold" splits into "big" and "bold": the empty field between ',' and ' ' is
                // skipped because stop equals pos there.
                const size_t end = res->mTags.find_first_of(", \r\n\t", pos);
                const size_t stop = end == std::string::npos ? res->mTags.size() : end;
                if (stop > pos)
                    imageFont->AddTag(res->mTags.substr(pos, stop - pos));
                pos = stop + 1;
            }
            // Prepare runs only when tags were given.
            imageFont->Prepare();
        }
    }
    res->mFont = font;
    ResourceLoaded(res);
    return true;
}

// --- Getters and deletion ---

Font* ResourceManager::GetLoadedFont(const std::string& id)
{
    auto it = mFontMap.find(id);
    // Gives null for an unknown id or a font that is not loaded.
    return it == mFontMap.end() ? nullptr : static_cast<FontRes*>(it->second)->mFont;
}

SharedImageHandle ResourceManager::GetImageOrThrow(const std::string& id)
{
    auto it = mImageMap.find(id);
    if (it != mImageMap.end()) {
        auto* res = static_cast<ImageRes*>(it->second);
        if (res->mImage.GetImage())
            return res->mImage;
        // A program-supplied image that is allowed to be missing gives an empty handle instead of
        // an exception.
        if (mAllowMissingProgramResources && res->mFromProgram)
            return SharedImageHandle();
    }
    Fail(FormatString("Image resource not found: %s", id.c_str()));
    // The exception carries the first recorded error, which may be an earlier one, since Fail
    // keeps only the first.
    throw ResourceManagerException(GetErrorText());
}

int ResourceManager::GetSoundOrThrow(const std::string& id)
{
    auto it = mSoundMap.find(id);
    if (it != mSoundMap.end()) {
        auto* res = static_cast<SoundRes*>(it->second);
        if (res->mSoundId != -1)
            return res->mSoundId;
        // A program-supplied sound that is allowed to be missing gives -1.
        if (mAllowMissingProgramResources && res->mFromProgram)
            return -1;
    }
    Fail(FormatString("Sound resource not found: %s", id.c_str()));
    throw ResourceManagerException(GetErrorText());
}

Font* ResourceManager::GetFontOrThrow(const std::string& id)
{
    auto it = mFontMap.find(id);
    if (it != mFontMap.end()) {
        auto* res = static_cast<FontRes*>(it->second);
        if (res->mFont)
            return res->mFont;
        // A program-supplied font that is allowed to be missing gives null.
        if (mAllowMissingProgramResources && res->mFromProgram)
            return nullptr;
    }
    Fail(FormatString("Font resource not found: %s", id.c_str()));
    throw ResourceManagerException(GetErrorText());
}

void ResourceManager::DeleteMapGroup(ResMap& map, const std::string& group)
{
    // An empty group name matches every record. Only the resources are released; the records stay,
    // so the group can be loaded again.
    for (auto& [id, res] : map)
        if (group.empty() || res->mGroup == group)
            res->DeleteResource();
}

void ResourceManager::DeleteGroup(const std::string& group)
{
    DeleteMapGroup(mImageMap, group);
    DeleteMapGroup(mSoundMap, group);
    DeleteMapGroup(mFontMap, group);
    // The group no longer counts as loaded.
    mLoadedGroups.erase(group);
}

} // namespace Jorl
