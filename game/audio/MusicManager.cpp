/*
 * Plays music as named packs, which are lists of song ids taken in order. PlayPack makes a pack
 * current at index 0 and fades its first song in. Update, called repeatedly, moves on once the
 * current song has stopped, wrapping to the start, except that Intro hands over to Menu and Outro
 * stops. The pack name and index are the whole playing state, and engine calls are skipped when
 * there is no music interface.
 */
#include "game/audio/MusicManager.h"

#include "engine/app/AppBase.h"
#include "engine/sound/MusicInterface.h"
#include "engine/util/Format.h"
#include "engine/util/StringUtil.h"
#include "engine/xml/XMLParser.h"
#include "engine/xml/XMLWriter.h"

namespace {

// Volume steps per update, single-precision values as the fades were tuned.
const double kSlowFade = double(0.005f);
// Slow steps fade out a pack being left and fade pause and resume; fast steps bring a new pack in;
// quick steps move between songs and stop a pack.
const double kFastFade = double(0.05f);
const double kQuickFade = 0.5;

} // namespace

MusicManager* MusicManager::GetInstance()
{
    static MusicManager* instance = new MusicManager();
    return instance;
}

// Touches no music already playing; the packs stay empty until LoadTracks runs again.
void MusicManager::Reset()
{
    mPacks.clear();
    mCurrentIndex = -1;
    mCurrentPack.clear();
    mPackToResume.clear();
}

const std::vector<std::pair<int, const char*>>& MusicManager::SongTable()
{
    static const std::vector<std::pair<int, const char*>> table = {
        {1, "data/music/track_01.ogg"},   {2, "data/music/track_02.ogg"},
        {3, "data/music/track_03.ogg"},   {4, "data/music/track_04.ogg"},
        {5, "data/music/track_05.ogg"},   {6, "data/music/track_06.ogg"},
        {7, "data/music/track_07.ogg"},   {8, "data/music/track_08.ogg"},
        {9, "data/music/track_09.ogg"},   {10, "data/music/track_10.ogg"},
        {11, "data/music/track_11.ogg"},  {12, "data/music/track_12.ogg"},
        {13, "data/music/track_13.ogg"},  {14, "data/music/track_14.ogg"},
        {15, "data/music/track_15.ogg"},  {16, "data/music/track_cemetery.ogg"},
        {17, "data/music/track_outro.ogg"}, {18, "data/music/track_intro.ogg"},
        {19, "data/music/track_menu.ogg"}, {24, "data/music/mix_cave_ogg.ogg"},
        {25, "data/music/end.ogg"},       {26, "data/music/Verinne_end_cut-scn.ogg"},
    };
    return table;
}

Jorl::MusicInterface* MusicManager::Music() { return Jorl::gApp ? Jorl::gApp->mMusicInterface : nullptr; }

void MusicManager::LoadTracks()
{
    // Songs load only when the application exists; the packs below are filled either way.
    if (Jorl::MusicInterface* music = Music()) {
        for (const auto& [id, file] : SongTable())
            music->LoadMusic(id, file);
    }
    static const std::pair<const wchar_t*, std::vector<int>> kPacks[] = {
        {L"Beginning", {2, 1}},
        {L"Regular", {3, 5, 7, 6, 2, 1}},
        {L"JukeBox", {4}},
        {L"Cemetry", {16}},
        {L"Intro", {18}},
        {L"Outro", {17}},
        {L"Menu", {19}},
        {L"from_L01", {2, 1}},
        {L"from_L03", {3, 1, 2}},
        {L"from_L11", {5, 1, 6}},
        {L"from_L08", {8, 2, 3, 7}},
        {L"from_L07", {9, 8, 3, 7}},
        {L"after_verinne", {7, 5, 3, 6}},
        {L"from_L13", {10, 7, 8, 9}},
        {L"after_1st_hour", {3, 5, 1, 2}},
        {L"after_jukebox", {6, 5, 1}},
        {L"from_L20", {11, 8, 9, 10}},
        {L"from_L25", {12, 10, 11, 9, 8}},
        {L"from_L35", {13, 11, 10, 12}},
        {L"from_L26", {14, 12, 15, 6, 11, 8}},
        {L"from_L32", {15, 11, 12, 15, 6}},
        {L"from_CE00", {20, 11}},
        {L"from_CE01", {21, 15, 23}},
        {L"after_CE03_water", {22, 15, 21, 11, 23}},
        {L"mix_cave_ogg", {24}},
        {L"Verinne_end_cut", {26}},
    };
    // Ids are appended, so a second call without Reset doubles every pack: Beginning would become
    // {2, 1, 2, 1}.
    for (const auto& [name, ids] : kPacks) {
        std::vector<int>& pack = mPacks[name];
        pack.insert(pack.end(), ids.begin(), ids.end());
    }
}

// Null both when no pack is current and when the current name is not a key of mPacks.
const std::vector<int>* MusicManager::Current() const
{
    if (mCurrentPack.empty())
        return nullptr;
    auto it = mPacks.find(mCurrentPack);
    return it == mPacks.end() ? nullptr : &it->second;
}

int MusicManager::CurrentSong() const
{
    const std::vector<int>* pack = Current();
    // An index outside the pack, such as -1 after Reset, gives -1 rather than reading past the
    // list.
    if (!pack || mCurrentIndex < 0 || size_t(mCurrentIndex) >= pack->size())
        return -1;
    return (*pack)[size_t(mCurrentIndex)];
}

bool MusicManager::CurrentIsPlaying() const
{
    Jorl::MusicInterface* music = Music();
    const int song = CurrentSong();
    return music && song >= 0 && music->IsPlaying(song);
}

// Example: with Regular current at index 2 (song 7), PlayPack(L"JukeBox") fades song 7 out with
// the slow step, sets index 0 and fades song 4 in with the fast step.
void MusicManager::PlayPack(const std::wstring& name)
{
    if (name.empty()) {
        StopPack();
        return;
    }
    // Asking again for the pack already current neither restarts nor fades its song.
    if (Current() && mCurrentPack == name)
        return; // goes on where it is
    Jorl::MusicInterface* music = Music();
    if (CurrentIsPlaying())
        music->FadeOut(CurrentSong(), true, kSlowFade);
    auto it = mPacks.find(name);
    if (it == mPacks.end() || it->second.empty())
        return; // the old pack stays, its song fading out; the next update moves on
    mCurrentPack = name;
    mCurrentIndex = 0;
    if (music)
        music->FadeIn(it->second[0], 0, kFastFade, true);
}

void MusicManager::StopPack()
{
    // The pack is dropped even when its song was not playing, so Update has nothing to advance
    // afterwards.
    if (CurrentIsPlaying())
        Music()->FadeOut(CurrentSong(), true, kQuickFade);
    mCurrentPack.clear();
    mCurrentIndex = -1;
}

// Keeps the pack and its index and fades only the song, passing false where StopPack passes true.
void MusicManager::Pause()
{
    if (CurrentIsPlaying())
        Music()->FadeOut(CurrentSong(), false, kSlowFade);
}

void MusicManager::Resume()
{
    // Looping from here on: the pack stays on this song.
    if (CurrentIsPlaying())
        Music()->FadeIn(CurrentSong(), -1, kSlowFade, false);
}

// Example with Beginning {2, 1}: while song 2 plays, nothing happens. Once it stops, index 1 and
// song 1 fade in quickly. When song 1 stops, the index wraps to 0 and song 2 comes back.
void MusicManager::Update()
{
    const std::vector<int>* pack = Current();
    if (!pack || CurrentSong() < 0 || CurrentIsPlaying())
        return;
    Jorl::MusicInterface* music = Music();
    const int next = mCurrentIndex + 1;
    if (size_t(next) < pack->size()) {
        mCurrentIndex = next;
        if (music)
            music->FadeIn((*pack)[size_t(next)], 0, kQuickFade, true);
        return;
    }
    // StopPack first empties the current pack, and since the intro song is no longer playing its
    // fade-out is skipped, so PlayPack starts Menu at index 0.
    if (mCurrentPack == L"Intro") {
        // The menu's first song comes in as quickly as any next song.
        StopPack();
        PlayPack(L"Menu");
        if (music && CurrentSong() >= 0)
            music->FadeIn(CurrentSong(), 0, kQuickFade, true);
        return;
    }
    if (mCurrentPack == L"Outro") {
        StopPack();
        return;
    }
    mCurrentIndex = 0;
    if (music)
        music->FadeIn((*pack)[0], 0, kQuickFade, true);
}

void MusicManager::WriteSave(Jorl::XMLWriter& writer, MusicManager* manager)
{
    if (!manager || !manager->Current())
        return;
    // The name is cut to 255 characters before escaping; the index is written even though ReadSave
    // does not keep it.
    const std::string name = Jorl::XMLEscape(manager->mCurrentPack.substr(0, 255));
    writer.Write(Jorl::FormatString("<music_manager pack_name=\"%s\" song_index=\"%d\" />\n\n", name.c_str(),
                                    manager->mCurrentIndex));
}

// Only the pack name is kept: mPackToResume is set, or emptied when the attribute is missing, and
// no pack is played here.
void MusicManager::ReadSave(const Jorl::XMLToken* token, Jorl::XMLParser* parser)
{
    if (!token || !parser)
        return;
    auto name = token->mAttributes.find(L"pack_name");
    mPackToResume = name == token->mAttributes.end() ? std::wstring() : name->second;
    auto index = token->mAttributes.find(L"song_index");
    if (index != token->mAttributes.end()) {
        // The index is parsed into a local and dropped, so a saved index never reaches
        // mCurrentIndex.
        int dropped = 0;
        Jorl::WStringToInt(index->second, &dropped);
    }
    Jorl::XMLToken next;
    while (parser->NextToken(&next)) {
        if (next.mType == Jorl::XMLToken::TYPE_END && next.mValue == token->mValue)
            break;
    }
}
