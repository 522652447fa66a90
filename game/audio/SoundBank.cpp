/*
 * Holds the game's sound effects by name. ReadSoundTable fills mEntries from an XML table,
 * LoadSound loads an entry's file or its numbered variants into engine ids, and PlaySound loads on
 * demand, picks a variant and starts an instance in a new channel whose index it answers. Entries,
 * ids and the free-id list are guarded by mLock, and ids freed by failed loads or UnloadSound are
 * handed out again lowest first. Update clears finished channels and ages the debug history that
 * DrawDebug shows.
 */
#include "game/audio/SoundBank.h"

#include "engine/app/AppBase.h"
#include "engine/font/Font.h"
#include "engine/sound/SoundInstance.h"
#include "engine/sound/SoundManager.h"
#include "engine/util/Color.h"
#include "engine/util/Format.h"
#include "engine/util/Geometry.h"
#include "engine/util/MersenneTwister.h"
#include "engine/util/StringUtil.h"
#include "engine/xml/XMLParser.h"

#include <algorithm>

namespace {

Jorl::SoundManager* Sounds() { return Jorl::gApp ? Jorl::gApp->mSoundManager : nullptr; }
bool DebugOn() { return Jorl::gApp && Jorl::gApp->mDebugKeysEnabled; }

} // namespace

SoundBank* SoundBank::GetInstance()
{
    static SoundBank* instance = new SoundBank();
    return instance;
}

// Only the bank's own records are cleared; no engine sound or channel instance is released here.
void SoundBank::Reset()
{
    Jorl::SectionLock lock(mLock);
    mNextSoundId = 0;
    mFreeIds.clear();
    mEntries.clear();
    mChannels.clear();
    mHistory.clear();
    mDebugFont = nullptr;
}

// Entries are the s elements before the closing sounds tag. A later s with the same name replaces
// an earlier one, and attributes left out keep SoundEntry's defaults. Example: vol="80" pan="-50"
// gives volume 0.8 and pan -0.5.
void SoundBank::ReadSoundTable(const std::string& path)
{
    Jorl::XMLParser parser;
    if (!parser.Open(path))
        return;
    Jorl::SectionLock lock(mLock);
    Jorl::XMLToken token;
    if (!parser.NextToken(&token))
        return; // the first token is the root's
    while (parser.NextToken(&token)) {
        if (token.mType == Jorl::XMLToken::TYPE_END && token.mValue == L"sounds")
            break;
        if (token.mType != Jorl::XMLToken::TYPE_START || token.mValue != L"s")
            continue;
        SoundEntry entry;
        auto attribute = [&](const wchar_t* name) -> const std::wstring* {
            auto it = token.mAttributes.find(name);
            return it == token.mAttributes.end() ? nullptr : &it->second;
        };
        if (const std::wstring* name = attribute(L"name"))
            entry.name = *name;
        if (const std::wstring* path = attribute(L"path"))
            entry.path = *path;
        int value = 0;
        if (const std::wstring* pitch = attribute(L"pitch"); pitch && Jorl::WStringToInt(*pitch, &value))
            entry.pitch = float(value);
        // is_rnd only marks the entry as random through a nonzero count; LoadSound later counts
        // the variants that actually load.
        if (const std::wstring* random = attribute(L"is_rnd"))
            entry.variantCount = *random == L"true" ? 1 : 0;
        if (const std::wstring* volume = attribute(L"vol")) {
            Jorl::WStringToInt(*volume, &value); // not a number: 0, silence
            entry.volume = float(value) * 0.01f;
        }
        if (const std::wstring* pan = attribute(L"pan"); pan && Jorl::WStringToInt(*pan, &value))
            entry.pan = float(value) * 0.01f;
        mEntries[entry.name] = entry;
    }
}

// Example: with ids 5 and 2 freed, 2 comes back first, then 5; only an empty free list makes
// mNextSoundId grow.
int SoundBank::TakeId()
{
    if (!mFreeIds.empty()) {
        auto lowest = std::min_element(mFreeIds.begin(), mFreeIds.end());
        int id = *lowest;
        mFreeIds.erase(lowest);
        return id;
    }
    return mNextSoundId++;
}

// Example for a random entry: the count starts at 1. "_01" loads and makes it 2, "_02" loads and
// makes it 3, and "_03" fails, so its id goes back and the count drops to 2, leaving two variants
// with two ids.
void SoundBank::LoadSound(const std::wstring& name)
{
    Jorl::SoundManager* sounds = Sounds();
    if (!sounds)
        return;
    std::wstring failedName, failedPath;
    {
        Jorl::SectionLock lock(mLock);
        auto it = mEntries.find(name);
        // The lookup, the check and the loading all run under one lock, so two threads asking for
        // one name cannot load it twice.
        if (it == mEntries.end() || IsLoadedLocked(it->second))
            return;
        SoundEntry& entry = it->second;
        const bool random = entry.variantCount > 0;
        // Counted afresh on every load: a count left from an earlier load
        // would claim variants that were not loaded this time.
        if (random)
            entry.variantCount = 1;
        for (int variant = 1;; ++variant) {
            std::string file = Jorl::WStringToString(mSoundFolder + entry.path);
            if (random)
                file += Jorl::FormatString("_%.2d", variant);
            const int id = TakeId();
            if (sounds->LoadSound(uint32_t(id), file)) {
                entry.ids.push_back(id);
                if (!random)
                    break;
                ++entry.variantCount;
                // Without a device every load succeeds: one variant is as
                // silent as all of them.
                if (!sounds->IsInitialized()) {
                    --entry.variantCount;
                    break;
                }
                continue;
            }
            // The id was not used: the next load takes it.
            mFreeIds.push_back(id);
            if (random)
                --entry.variantCount;
            // The variants of a random entry end at the first one missing;
            // only a sound with nothing loaded at all is an error.
            if (!random || entry.ids.empty()) {
                failedName = entry.name;
                failedPath = Jorl::StringToWString(file);
            }
            break;
        }
    }
    // The message box is shown only after mLock is released, so no lookup from another thread
    // waits on it.
    if (!failedName.empty() && Jorl::gApp)
        Jorl::gApp->ShowMessageBox(Jorl::FormatWString(L"Can't play sound with name \"%s\" and path \"%s\".",
                                                       failedName.c_str(), failedPath.c_str()),
                                   L"Error", 0);
}

// The caller holds mLock. Loaded means at least max(variantCount, 1) ids, each non-negative. A
// random entry whose first variant failed has count 0 and no ids, so it never counts as loaded.
bool SoundBank::IsLoadedLocked(const SoundEntry& entry) const
{
    if (entry.ids.empty())
        return false;
    const size_t count = size_t(std::max(entry.variantCount, 1));
    if (entry.ids.size() < count)
        return false;
    return std::all_of(entry.ids.begin(), entry.ids.begin() + ptrdiff_t(count), [](int id) { return id >= 0; });
}

bool SoundBank::IsSoundLoaded(const std::wstring& name)
{
    Jorl::SectionLock lock(mLock);
    auto it = mEntries.find(name);
    return it != mEntries.end() && IsLoadedLocked(it->second);
}

bool SoundBank::HasSound(const std::wstring& name)
{
    Jorl::SectionLock lock(mLock);
    return mEntries.count(name) != 0;
}

int SoundBank::PlaySound(const std::wstring& name, float volume, float pan, bool loop)
{
    const bool debug = DebugOn();
    if (debug) {
        float age = 0.0f;
        // Sounds played close together are staggered: if the last line is younger than 0.19, the
        // new one starts 0.19 behind it, so a last age of 0.05 gives -0.14.
        if (!mHistory.empty() && mHistory.back().age < 0.19f)
            age = mHistory.back().age - 0.19f;
        mHistory.push_back(SoundHistoryEntry{name, age});
    }
    Jorl::SoundManager* sounds = Sounds();
    if (!sounds)
        return -1;
    if (!IsSoundLoaded(name))
        LoadSound(name);

    int id = -1;
    SoundEntry entry;
    {
        Jorl::SectionLock lock(mLock);
        auto it = mEntries.find(name);
        if (it == mEntries.end())
            return -1;
        // The entry is copied under the lock so the instance can be set up after the lock is
        // released.
        entry = it->second;
        if (entry.variantCount < 1) {
            id = entry.ids.empty() ? -1 : entry.ids[0];
        } else {
            const int v = Jorl::RandomInt(entry.variantCount);
            // A variant index past the loaded ids gives -1, and nothing plays.
            id = size_t(v) < entry.ids.size() ? entry.ids[size_t(v)] : -1;
            if (debug)
                mHistory.back().text += Jorl::FormatWString(L"     --- RND: %d ---", v);
        }
    }
    if (id < 0)
        return -1;
    Jorl::SoundInstance* instance = sounds->CreateSoundInstance(uint32_t(id));
    if (!instance)
        return -1;
    instance->SetVolume(double(entry.volume * volume));
    // The engine takes pan as an integer: an entry pan of 0.5 plus 0 gives 5000.
    instance->SetPan(int((entry.pan + pan) * 10000.0f));
    instance->SetPitch(double(entry.pitch));
    instance->Play(loop, false);
    // Channels are only ever appended, and cleared slots keep their place, so every index handed
    // out stays valid for StopChannel.
    const int index = int(mChannels.size());
    mChannels.push_back(SoundChannel{index, name, instance, loop});
    return index;
}

void SoundBank::ClearChannel(SoundChannel& channel)
{
    if (channel.instance)
        channel.instance->Release();
    channel = SoundChannel();
}

void SoundBank::StopChannel(int channel)
{
    if (channel < 0 || size_t(channel) >= mChannels.size())
        return;
    ClearChannel(mChannels[size_t(channel)]);
}

// Only the first channel with that name is cleared; IsSoundPlaying likewise looks only at the
// first.
void SoundBank::StopSound(const std::wstring& name)
{
    for (SoundChannel& channel : mChannels) {
        if (channel.name == name) {
            ClearChannel(channel);
            return;
        }
    }
}

bool SoundBank::IsSoundPlaying(const std::wstring& name)
{
    for (SoundChannel& channel : mChannels) {
        if (channel.name == name)
            return channel.instance && channel.instance->IsPlaying();
    }
    return false;
}

void SoundBank::UnloadSound(const std::wstring& name)
{
    // The name is recorded before any check, so unknown or unloaded names are listed too.
    if (mUnloadRecord)
        mUnloadRecord->push_back(name);
    Jorl::SoundManager* sounds = Sounds();
    if (!sounds)
        return;
    Jorl::SectionLock lock(mLock);
    auto it = mEntries.find(name);
    if (it == mEntries.end() || !IsLoadedLocked(it->second))
        return;
    SoundEntry& entry = it->second;
    const size_t count = size_t(std::max(entry.variantCount, 1));
    for (size_t i = 0; i < count; ++i) {
        if (entry.ids[i] >= 0) {
            sounds->ReleaseSound(uint32_t(entry.ids[i]));
            // Scenes reload their sounds again and again: the ids come back.
            mFreeIds.push_back(entry.ids[i]);
        }
    }
    // With no ids the entry no longer counts as loaded, so the next PlaySound loads it again, and
    // LoadSound recounts its variants.
    entry.ids.clear();
}

void SoundBank::Update()
{
    if (DebugOn() && !mHistory.empty()) {
        // When the newest line is more than 3 below zero, which takes many sounds played close
        // together, all lines age at 0.04 instead of 0.01; lines older than mHistoryLifetime are
        // then dropped.
        const float step = mHistory.back().age < -3.0f ? 0.04f : 0.01f;
        for (SoundHistoryEntry& line : mHistory)
            line.age += step;
        std::erase_if(mHistory, [this](const SoundHistoryEntry& line) { return line.age > mHistoryLifetime; });
    }
    // At most one finished channel is cleared per call.
    for (SoundChannel& channel : mChannels) {
        if (channel.instance && !channel.instance->IsPlaying()) {
            ClearChannel(channel);
            break;
        }
    }
}

void SoundBank::DrawDebug(Jorl::Graphics* g)
{
    if (!DebugOn() || !g || mHistory.empty())
        return;
    for (const SoundHistoryEntry& line : mHistory) {
        // A line starts at y 500 and rises 550 pixels over its lifetime: at half of it y is 225,
        // and lines with a negative age sit below 500.
        const int y = int(500.0f - line.age * 550.0f / mHistoryLifetime);
        if (mDebugFont)
            mDebugFont->DrawString(g, 100, y, line.text, Jorl::Color(255, 255, 255, 128),
                                   Jorl::Rect(0, 0, Jorl::gApp->mWidth, Jorl::gApp->mHeight));
    }
}
