#include "game/scene/AmbientTrack.h"

#include "engine/util/StringUtil.h"
#include "engine/xml/XMLParser.h"
#include "game/audio/SoundBank.h"
#include "game/scene/SceneFile.h"

#include <utility>

namespace {

int IntOf(const Jorl::XMLToken& token, const wchar_t* name)
{
    int value = 0;
    if (!Jorl::WStringToInt(AttributeOf(token, name), &value))
        value = 0;
    return value;
}

} // namespace

void AmbientTrack::Load(const std::string& sceneName) { LoadFile("data/sound/amb_" + sceneName + ".xml"); }

void AmbientTrack::LoadFile(const std::string& path)
{
    Jorl::XMLParser parser;
    if (!parser.Open(path) || parser.HasFailed())
        return;
    Jorl::XMLToken token;
    // The first token is taken as the root, whatever it is.
    if (!parser.NextToken(&token))
        return;
    mLength = float(IntOf(token, L"length")) * 0.001f;
    while (parser.NextToken(&token)) {
        if (token.mType == Jorl::XMLToken::TYPE_END && token.mValue == L"loop")
            break;
        if (token.mType != Jorl::XMLToken::TYPE_START || token.mValue != L"ambient")
            continue;
        AmbientEntry entry;
        entry.sound = AttributeOf(token, L"sound");
        entry.time = float(IntOf(token, L"time")) * 0.001f;
        entry.volume = float(IntOf(token, L"vol")) * 0.01f;
        entry.pan = float(IntOf(token, L"pan")) * 0.01f;
        mEntries.push_back(std::move(entry));
    }
    // Not a stable sort: every later entry that is earlier than entry i is
    // swapped into place i at once, so equal times may change their order
    // (2500, 2500, 0 becomes 0, the second 2500, the first).
    for (size_t i = 0; i < mEntries.size(); ++i)
        for (size_t j = i + 1; j < mEntries.size(); ++j)
            if (mEntries[j].time < mEntries[i].time)
                std::swap(mEntries[i], mEntries[j]);
}

void AmbientTrack::Update()
{
    mClock += 0.01f;
    if (mClock >= mLength) {
        mNextEntry = 0;
        mClock = 0;
    }
    while (mNextEntry >= 0 && size_t(mNextEntry) < mEntries.size() && mEntries[size_t(mNextEntry)].time < mClock) {
        const AmbientEntry& entry = mEntries[size_t(mNextEntry)];
        SoundBank::GetInstance()->PlaySound(entry.sound, entry.volume, entry.pan, false);
        ++mNextEntry;
    }
}
