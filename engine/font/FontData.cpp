/*
 * Builds a font's data from the commands of its descriptor. The base reader hands each parsed
 * command to HandleCommand, which checks the argument count and types, then creates layers or
 * fills their fields and per-character entries. Layers live in a list, so the pointers that
 * mLayerMap keeps by name stay valid as more are added. Everything stored counts against one size
 * budget through CountStored, so an oversized descriptor ends in an error instead of unbounded
 * growth. A failing command stops the read, and mLoaded is set only when every command succeeded;
 * image fonts share the result through AddRef and Release.
 */
#include "engine/font/FontData.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "engine/font/FontHost.h"
#include "engine/image/MemoryImage.h"
#include "engine/util/Format.h"
#include "engine/util/Path.h"
#include "engine/util/StringUtil.h"

namespace Jorl {

namespace {

// The element must not be a list, because the cast reads it as a token.
const std::wstring& TokenOf(const DataElement* element)
{
    return static_cast<const SingleDataElement*>(element)->mToken;
}

// Layer names and tags are compared in this form, so "Main" and "MAIN" name the same layer.
std::string LayerKey(const std::wstring& name) { return WStringToString(WStringToUpper(name)); }

// The character of a one-character string.
bool SingleCharacter(const std::wstring& text, wchar_t& c)
{
    // Kerning pairs take two code units. Every other per-character command needs exactly one, so
    // an empty or longer string is a type error.
    if (text.size() != 1)
        return false;
    c = text[0];
    return true;
}

// The units a layer costs against kMaxStoredSize: one for the layer, one per character entry and
// per kerning entry, and one plus the length for each tag. A layer with two characters, three
// kerning entries and the tag BOLD costs 1 + 2 + 3 + 5 = 11.
size_t LayerSize(const FontLayer& layer)
{
    size_t size = 1 + layer.mCharData.size();
    for (const auto& [c, data] : layer.mCharData)
        size += data.mKerningOffsets.size();
    for (const std::string& tag : layer.mRequiredTags)
        size += 1 + tag.size();
    for (const std::string& tag : layer.mExcludedTags)
        size += 1 + tag.size();
    return size;
}

} // namespace

FontData::~FontData() = default;

// A second Load on loaded data returns at once, so fonts sharing this object never read the file
// twice.
void FontData::Load(FontHost* app, const std::string& path)
{
    if (mLoaded)
        return;
    mApp = app;
    // Cleared so that an error raised before the first command carries no stale command text.
    mCommandText.clear();
    mErrorPrefix = L"Font Descriptor Error in " + StringToWString(path) + L"\r\n";
    mSourcePath = path;
    // True only when the file opened and every command succeeded; commands before a failing one
    // keep their layers and entries.
    mLoaded = LoadDescriptor(path);
}

void FontData::Release()
{
    // The object must come from new and have been AddRef'd. The last Release deletes it, after
    // which the pointer must not be used.
    if (--mRefCount == 0)
        delete this;
}

bool FontData::Error(const std::wstring& message)
{
    // Without a host the message is dropped, but the read still stops because false is returned.
    if (!mApp)
        return false;
    std::wstring text = mErrorPrefix + message;
    if (!mCommandText.empty())
        text += L" on Line " + FormatWString(L"%d:\r\n\r\n", mCommandLine) + mCommandText;
    mApp->ShowFatalErrorBox(text);
    return false;
}

bool FontData::CountStored(size_t units)
{
    // Written as a subtraction so a huge count cannot overflow mStoredSize + units. With 2^21 - 10
    // units stored, a request for 10 fits and one for 11 fails.
    if (units > kMaxStoredSize - mStoredSize)
        return Error(L"Font Data Too Large");
    mStoredSize += units;
    return true;
}

FontCharData* FontData::CharData(FontLayer& layer, wchar_t c)
{
    // An existing entry costs nothing; only a new entry counts one unit.
    auto it = layer.mCharData.find(c);
    if (it != layer.mCharData.end())
        return &it->second;
    if (!CountStored(1))
        return nullptr;
    return &layer.mCharData[c];
}

FontLayer* FontData::AddLayer(const std::string& key, const FontLayer& layer)
{
    // The key's characters count too, and a layer copied by CREATELAYERFROM pays its whole size
    // again.
    if (!CountStored(key.size() + LayerSize(layer)))
        return nullptr;
    // The list keeps the element's address fixed, which the map entry below relies on; the copy is
    // repointed at this object.
    FontLayer& added = mLayers.emplace_back(layer);
    added.mFontData = this;
    // Overwrites any entry under the same key; CREATELAYER checks for a duplicate before calling.
    mLayerMap[key] = &added;
    return &added;
}

bool FontData::GetLayer(const DataElement* element, FontLayer*& layer)
{
    layer = nullptr;
    // A list cannot name a layer. This fails without a message, and the caller reports the type
    // error.
    if (element->mIsList)
        return false;
    // Looked up in the same upper-cased narrow form that AddLayer stored.
    auto it = mLayerMap.find(LayerKey(TokenOf(element)));
    if (it == mLayerMap.end())
        return Error(L"Undefined Layer");
    layer = it->second;
    return true;
}

bool FontData::GetColor(const DataElement* element, Color& color)
{
    // A list is four fractions scaled to 0..255. For example, 0.5 becomes 127 (127.5 truncated),
    // 1.2 becomes 306 and is held to 255, and a negative value becomes 0. Any other count is a
    // type error.
    if (element->mIsList) {
        std::vector<double> values;
        if (!DataToDoubleVector(element, values) || values.size() != 4)
            return false;
        // Held to a channel's range: the drawing indexes tables with them.
        int channel[4];
        for (int i = 0; i < 4; ++i)
            channel[i] = int(std::clamp(values[size_t(i)] * 255, 0.0, 255.0));
        color = Color(channel[0], channel[1], channel[2], channel[3]);
        return true;
    }
    // A single token is one whole number in decimal or 0x form, passed to Color as it stands.
    int packed;
    if (!StringToInt(TokenOf(element), &packed))
        return false;
    color = Color(packed);
    return true;
}

bool FontData::HandleCommand(ListDataElement* command)
{
    // Command words match case-insensitively.
    const std::wstring word = WStringToUpper(TokenOf(command->At(0)));
    const size_t count = command->Size();
    auto arg = [command](size_t i) { return command->At(i); };
    // Argument problems are noted in these flags and reported once at the end: count first, then
    // type, then size mismatch. Errors that must stop at once return directly.
    bool badCount = false, badType = false, mismatch = false;

    // An int argument: a token as written, never a define or a quoted text.
    auto intArg = [&](size_t i, int& value) {
        return !arg(i)->mIsList && StringToInt(TokenOf(arg(i)), &value);
    };
    // The layer argument of the layer commands, after the count check.
    FontLayer* layer = nullptr;
    // Checks the count first so that arg(1) is never read past the end, then resolves the layer
    // name into layer.
    auto layerCommand = [&](size_t expected) {
        if (count != expected) {
            badCount = true;
            return false;
        }
        if (!GetLayer(arg(1), layer)) {
            badType = true;
            return false;
        }
        return true;
    };

    struct LayerIntField {
        const wchar_t* mWord;
        int FontLayer::*mField;
    };
    static const LayerIntField kLayerInts[] = {
        {L"LAYERSETPOINTSIZE", &FontLayer::mPointSize},
        {L"LAYERSETHEIGHT", &FontLayer::mHeight},
        {L"LAYERSETASCENT", &FontLayer::mAscent},
        {L"LAYERSETASCENTPADDING", &FontLayer::mAscentPadding},
        {L"LAYERSETLINESPACINGOFFSET", &FontLayer::mLineSpacingOffset},
        {L"LAYERSETSPACING", &FontLayer::mSpacing},
        {L"LAYERSETBASEORDER", &FontLayer::mBaseOrder},
    };
    // Picks the table entry for the plain integer setters so they can share one branch below.
    const LayerIntField* intField = nullptr;
    for (const LayerIntField& field : kLayerInts)
        if (word == field.mWord)
            intField = &field;

    // DEFINE name value: the name must be a token not read as an immediate value, so it cannot
    // start with a digit, a sign or a quote.
    if (word == L"DEFINE") {
        if (count != 3) {
            badCount = true;
        } else if (arg(1)->mIsList || IsImmediate(TokenOf(arg(1)))) {
            badType = true;
        } else {
            const std::wstring key = WStringToUpper(TokenOf(arg(1)));
            // Gone first, so that the new value cannot refer to the old one.
            RemoveDefine(key);
            std::unique_ptr<DataElement> value;
            // A list value is stored resolved, with quoted tokens unquoted and names replaced, so
            // later changes to other defines do not alter it.
            if (arg(2)->mIsList) {
                auto list = std::make_unique<ListDataElement>();
                if (!DereferenceList(static_cast<const ListDataElement&>(*arg(2)), list.get()))
                    return false;
                value = std::move(list);
            } else if (const DataElement* existing = GetDefine(TokenOf(arg(2)))) {
                value.reset(existing->Duplicate());
            } else {
                // When the value is neither a list nor a defined name, the token is kept as
                // written.
                value.reset(arg(2)->Duplicate());
            }
            if (!SetDefine(key, value.release()))
                return false;
        }
    } else if (word == L"CREATEHORZSPANRECTLIST") {
        // CREATEHORZSPANRECTLIST name rect widths defines a list of rectangles placed side by
        // side. With rect (10, 20, w, 30) and widths (5, 7), it stores ((10, 20, 5, 30), (15, 20,
        // 7, 30)).
        std::vector<int> rect, widths;
        if (count != 4) {
            badCount = true;
        } else if (arg(1)->mIsList || !DataToIntVector(arg(2), rect) || rect.size() != 4 ||
                   !DataToIntVector(arg(3), widths)) {
            badType = true;
        } else if (widths.size() > kMaxListSize / 5) {
            // Each entry costs five elements (the entry and its four tokens), so this bounds the
            // result by the parser's list limit.
            return Error(L"List Too Large");
        } else {
            auto list = std::make_unique<ListDataElement>();
            // Kept in 64 bits so the running left edge can pass the int range. It is checked
            // before each entry, so every value written fits an int.
            int64_t x = rect[0];
            for (int width : widths) {
                if (x > INT32_MAX || x < INT32_MIN) {
                    badType = true;
                    break;
                }
                auto* entry = new ListDataElement();
                list->Append(entry);
                for (int64_t v : {x, int64_t(rect[1]), int64_t(width), int64_t(rect[3])})
                    entry->Append(new SingleDataElement(FormatWString(L"%d", int(v))));
                x += width;
            }
            if (!badType && !SetDefine(WStringToUpper(TokenOf(arg(1))), list.release()))
                return false;
        }
    } else if (word == L"SETDEFAULTPOINTSIZE") {
        if (count != 2)
            badCount = true;
        else if (!intArg(1, mDefaultPointSize))
            badType = true;
    } else if (word == L"CREATELAYER" || word == L"CREATELAYERFROM") {
        // CREATELAYERFROM copies the source layer, sharing its image and copying its tags and
        // characters; CREATELAYER starts from defaults.
        const bool from = word == L"CREATELAYERFROM";
        FontLayer* source = nullptr;
        if (count != (from ? 3u : 2u)) {
            badCount = true;
        } else if ((from && !GetLayer(arg(2), source)) || arg(1)->mIsList) {
            badType = true;
        } else {
            const std::string key = LayerKey(TokenOf(arg(1)));
            // Layer names are unique in their upper-cased form.
            if (mLayerMap.count(key))
                return Error(L"Layer Already Exists");
            if (!AddLayer(key, from ? *source : FontLayer(this)))
                return false;
        }
    } else if (word == L"LAYERREQUIRETAGS" || word == L"LAYEREXCLUDETAGS") {
        std::vector<std::wstring> tags;
        if (layerCommand(3)) {
            if (!DataToStringVector(arg(2), tags)) {
                badType = true;
            } else {
                // Tags are appended to any set before, upper-cased; each costs its length plus
                // one.
                auto& list = word == L"LAYERREQUIRETAGS" ? layer->mRequiredTags : layer->mExcludedTags;
                for (const std::wstring& tag : tags) {
                    if (!CountStored(1 + tag.size()))
                        return false;
                    list.push_back(LayerKey(tag));
                }
            }
        }
    } else if (word == L"LAYERPOINTRANGE") {
        // The minimum is stored even when the maximum then fails to convert.
        if (layerCommand(4) && (!intArg(2, layer->mMinPointSize) || !intArg(3, layer->mMaxPointSize)))
            badType = true;
    } else if (intField) {
        // Assigns through the member pointer; for example, LAYERSETHEIGHT writes mHeight.
        if (layerCommand(3) && !intArg(2, layer->*intField->mField))
            badType = true;
    } else if (word == L"LAYERSETIMAGE") {
        std::wstring path;
        if (layerCommand(3)) {
            if (!DataToString(arg(2), path)) {
                badType = true;
            } else {
                // A relative path is taken from the descriptor's own folder.
                const std::string resolved = ResolvePath(WStringToString(path), GetFolderPart(mSourcePath, false));
                // The palette form is part of the picture's making: another
                // font loading the same picture meanwhile waits for it.
                SharedImageHandle image;
                if (mApp)
                    image = mApp->GetSharedImage(resolved, "", nullptr, [](MemoryImage& made) {
                        made.ConvertToPalette();
                        return true;
                    });
                if (!image.GetImage())
                    return Error(L"Failed to Load Image");
                layer->mImage.ShareWith(image);
            }
        }
    } else if (word == L"LAYERSETDRAWMODE") {
        int mode;
        if (layerCommand(3)) {
            // Only modes 0 and 1 are accepted, so the default -1 (keep the context's mode) cannot
            // be set again.
            if (!intArg(2, mode) || (mode != 0 && mode != 1))
                badType = true;
            else
                layer->mDrawMode = mode;
        }
    } else if (word == L"LAYERSETCOLORMULT" || word == L"LAYERSETCOLORADD") {
        if (layerCommand(3) && !GetColor(arg(2), word == L"LAYERSETCOLORMULT" ? layer->mColorMult : layer->mColorAdd))
            badType = true;
    } else if (word == L"LAYERSETOFFSET") {
        std::vector<int> offset;
        if (layerCommand(3)) {
            if (!DataToIntVector(arg(2), offset) || offset.size() != 2)
                badType = true;
            else
                layer->mOffset = Point(offset[0], offset[1]);
        }
    } else if (word == L"LAYERSETCHARWIDTHS" || word == L"LAYERSETCHARORDERS" || word == L"LAYERSETKERNINGPAIRS") {
        // These commands take two parallel lists, characters and values, which must have the same
        // length.
        std::vector<std::wstring> chars;
        std::vector<int> values;
        if (layerCommand(4)) {
            if (!DataToStringVector(arg(2), chars) || !DataToIntVector(arg(3), values)) {
                badType = true;
            } else if (chars.size() != values.size()) {
                mismatch = true;
            } else {
                // A malformed entry only sets the type error and the loop goes on. The valid
                // entries are therefore stored before the command fails.
                for (size_t i = 0; i < chars.size(); ++i) {
                    wchar_t c;
                    if (word == L"LAYERSETKERNINGPAIRS") {
                        if (chars[i].size() != 2) {
                            badType = true;
                            continue;
                        }
                        FontCharData* data = CharData(*layer, chars[i][0]);
                        // A new kerning pair costs one unit; replacing an existing pair is free.
                        if (!data || (!data->mKerningOffsets.count(chars[i][1]) && !CountStored(1)))
                            return false;
                        // Only the low byte is kept, read as signed: 44 stays 44, 255 and -1 both
                        // become -1, and 300 becomes 44.
                        data->mKerningOffsets[chars[i][1]] = int8_t(uint8_t(values[i] & 0xFF));
                    } else if (!SingleCharacter(chars[i], c)) {
                        badType = true;
                    } else if (FontCharData* data = CharData(*layer, c)) {
                        (word == L"LAYERSETCHARWIDTHS" ? data->mWidth : data->mOrder) = values[i];
                    } else {
                        return false;
                    }
                }
            }
        }
    } else if (word == L"LAYERSETCHAROFFSETS" || word == L"LAYERSETIMAGEMAP") {
        const bool imageMap = word == L"LAYERSETIMAGEMAP";
        std::vector<std::wstring> chars;
        ListDataElement entries;
        if (layerCommand(4)) {
            if (!DataToStringVector(arg(2), chars) || !DataToList(arg(3), entries)) {
                badType = true;
            } else if (chars.size() != entries.Size()) {
                mismatch = true;
            } else {
                const MemoryImage* image = layer->mImage.GetImage();
                // The image map is checked against the layer's picture, so LAYERSETIMAGE must come
                // before it.
                if (imageMap && !image)
                    return Error(L"Layer image not set");
                for (size_t i = 0; i < chars.size(); ++i) {
                    wchar_t c;
                    std::vector<int> v;
                    // An offset entry holds two integers (x, y); an image map entry holds four (x,
                    // y, width, height).
                    if (!SingleCharacter(chars[i], c) || !DataToIntVector(entries.At(i), v) ||
                        v.size() != (imageMap ? 4u : 2u)) {
                        badType = true;
                        continue;
                    }
                    if (imageMap) {
                        // 64-bit sums: a huge width must not wrap into range.
                        if (v[0] < 0 || v[1] < 0 || v[2] < 0 || v[3] < 0 ||
                            int64_t(v[0]) + v[2] > image->mWidth || int64_t(v[1]) + v[3] > image->mHeight)
                            return Error(L"Image rectangle out of bounds");
                    }
                    // The rectangle is checked before the character's entry is made. A failing
                    // rectangle therefore adds no entry for its character, while earlier entries
                    // stay.
                    FontCharData* data = CharData(*layer, c);
                    if (!data)
                        return false;
                    if (imageMap)
                        data->mImageRect = Rect(v[0], v[1], v[2], v[3]);
                    else
                        data->mOffset = Point(v[0], v[1]);
                }
                if (imageMap) {
                    // Every code of 0..255 gains an entry here, as the
                    // drawing expects.
                    int64_t tallest = 0;
                    // This loop can add up to 256 units to the stored size. The height uses only
                    // the offsets set so far, so LAYERSETCHAROFFSETS after the image map does not
                    // change mDefaultHeight; a glyph 20 high with offset y 3 gives 23.
                    for (wchar_t c = 0; c < 256; ++c) {
                        const FontCharData* data = CharData(*layer, c);
                        if (!data)
                            return false;
                        tallest = std::max(tallest, int64_t(data->mImageRect.mHeight) + data->mOffset.mY);
                    }
                    layer->mDefaultHeight = int(std::min<int64_t>(tallest, INT32_MAX));
                }
            }
        }
    } else if (word == L"LAYERSETCHAROFFSETSSHIFT") {
        // Accepted for older descriptors; it has no effect.
    } else {
        // An unknown word stops the read at once, before any flag is checked.
        return Error(L"Unknown Command");
    }

    if (badCount)
        return Error(L"Invalid Number of Parameters");
    if (badType)
        return Error(L"Invalid Paramater Type");
    if (mismatch)
        return Error(L"List Size Mismatch");
    return true;
}

} // namespace Jorl
