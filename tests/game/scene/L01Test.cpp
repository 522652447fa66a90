// The sample game's first scene on the headless backend, from the data as
// the build lays it out for the program.
#include "tests/game/scene/GameDataFixture.h"

#include "engine/image/Graphics.h"
#include "engine/image/MemoryImage.h"
#include "engine/util/MersenneTwister.h"
#include "game/app/TextTable.h"
#include "game/audio/MusicManager.h"
#include "game/audio/SoundBank.h"
#include "game/fx/FxHint.h"
#include "game/fx/FxImages.h"
#include "game/fx/FxList.h"
#include "game/scene/AmbientTrack.h"
#include "game/scene/LevelManager.h"
#include "game/scene/Procedure.h"
#include "game/scene/TextLayer.h"
#include "game/scene/TopTextBar.h"
#include "game/ui/Diary.h"
#include "game/ui/Tutorial.h"
#include "engine/util/Fnv1a.h"

#include <cmath>
#include <cstdlib>
#include <filesystem>

namespace {

namespace fs = std::filesystem;

class L01Test : public SceneTest::GameDataFixture {
protected:
    void SetUp() override
    {
        GameDataFixture::SetUp();
        mLevel = LoadGameScene(L"L01");
    }

    void TearDown() override
    {
        mLevel.reset();
        GameDataFixture::TearDown();
    }

    std::wstring NameAt(int x, int y) { return GameDataFixture::NameAt(*mLevel, x, y); }

    std::unique_ptr<Level> mLevel;
};

TEST_F(L01Test, LoadsEveryPictureAndTextWithoutAComplaint)
{
    EXPECT_TRUE(Boxes().empty());
    EXPECT_TRUE(mMissing.empty());
    ASSERT_GE(mLevel->mObjects.size(), 20u);
    for (const auto& object : mLevel->mObjects) {
        const ObjectState* state = object->GetCurrentState();
        if (state && !state->mImagePath.empty() && object->GetVisibleAlpha() > 0) {
            EXPECT_TRUE(state->GetImage()) << Jorl::WStringToString(object->mName);
        }
    }
    // The tutorial's objects start where its tips expect them.
    const struct {
        const wchar_t* object;
        const wchar_t* first;
        std::vector<const wchar_t*> others;
    } tutorial[] = {{L"click", L"Idle", {L"Active"}},
                    {L"wallmist", L"Idle", {L"FadeOut"}},
                    {L"GoTo_L02", L"Disabled", {L"Active"}},
                    {L"GoTo_L01_ST", L"Disabled", {L"Pre_Active", L"Active"}}};
    for (const auto& t : tutorial) {
        SceneObject* object = mLevel->FindObject(t.object);
        ASSERT_TRUE(object);
        EXPECT_EQ(object->GetCurrentState()->mName, t.first);
        for (const wchar_t* other : t.others)
            EXPECT_TRUE(object->FindState(other));
    }
    EXPECT_EQ(mLevel->FindObject(L"book")->GetText(), L"My book is still lying in the coach.");
}

TEST_F(L01Test, ClicksFindWhatThePlayerSees)
{
    for (int i = 0; i < 100; ++i)
        mLevel->Update();
    // The tips point at the book (730, 548), the city sign (600, 410) and
    // the eye on the water (358, 458).
    EXPECT_EQ(NameAt(730, 548), L"book");
    EXPECT_EQ(NameAt(600, 410), L"city_sign");
    EXPECT_EQ(NameAt(358, 458), L"eye");
    EXPECT_EQ(NameAt(300, 460), L"puddle");
    EXPECT_EQ(NameAt(860, 560), L"coach");
    EXPECT_EQ(NameAt(512, 350), L"gate_opening");
    EXPECT_EQ(NameAt(380, 300), L"gate");
    // Sky, wall and ground are scenery; the go-to zones are off until the
    // tutorial switches them on.
    EXPECT_EQ(NameAt(100, 100), L"(none)");
    EXPECT_EQ(NameAt(100, 600), L"(none)");

    mLevel->FindObject(L"GoTo_L02")->SetState(L"Active");
    mLevel->FindObject(L"GoTo_L01_ST")->SetState(L"Active");
    EXPECT_EQ(NameAt(512, 350), L"GoTo_L02");
    EXPECT_EQ(mLevel->FindObject(L"GoTo_L02")->GetCursorType(), 15);
    EXPECT_EQ(NameAt(830, 540), L"GoTo_L01_ST");
    EXPECT_EQ(mLevel->FindObject(L"GoTo_L01_ST")->GetCursorType(), 19);
    EXPECT_TRUE(Boxes().empty());
}

TEST_F(L01Test, DrawsThePinnedFrame)
{
    // A second and a half in: the mist has drifted, the flame flickers, the
    // panel's jar smokes (from the process-wide generator).
    Jorl::SeedRandom(4357);
    for (int i = 0; i < 150; ++i)
        mLevel->Update();
    Jorl::MemoryImage screen;
    screen.CreateEmpty(1024, 768);
    {
        Jorl::Graphics g(&screen);
        mLevel->Draw(&g);
    }
    const uint32_t* pixels = screen.GetPixels();
    auto at = [&](int x, int y) { return pixels[y * 1024 + x]; };

    // Beside the test's output, to look at when the hash moves.
    if (const char* out = std::getenv("JORL_TEST_TMP")) {
        fs::create_directories(out);
        ImageLib::Image picture;
        ASSERT_TRUE(picture.Allocate(1024, 768));
        std::copy(pixels, pixels + 1024 * 768, picture.GetBits());
        ImageLib::WritePNG(std::string(out) + "/L01.png", picture);
    }

    // Well inside each picture: the blits soften the outermost pixels.
    const struct {
        int x, y;
        uint32_t colour;
        const char* what;
    } points[] = {
        {10, 10, 0xFF333F5Bu, "the sky's top"},
        {300, 756, 0xFF14161Cu, "the ground's bottom"},
        {300, 765, 0xFF3F3117u, "the lowered panel's top edge"},
        {512, 220, 0xFF13151Bu, "the gate's opening"},
        {512, 170, 0xFF767884u, "the gate's arch"},
        {880, 520, 0xFF311E17u, "the coach"},
        {730, 548, 0xFF502C1Bu, "the book in it"},
        {600, 400, 0xFF7F7151u, "the city sign"},
        {300, 460, 0xFF303F58u, "the water"},
        {358, 458, 0xFF0B0D10u, "the eye's pupil"},
        {840, 610, 0xFF432A19u, "a wheel's spoke"},
        {180, 325, 0xFFFFFFFFu, "the lamp's white-hot core"},
        {480, 350, 0xFF808693u, "the mist before the gate"},
    };
    for (const auto& p : points)
        EXPECT_TRUE(SceneTest::ColourNear(at(p.x, p.y), p.colour)) << p.what;

    const uint64_t hash = Jorl::Fnv1a64().AddWords(pixels, 1024 * 768).Value();
    EXPECT_EQ(hash, 17514514989427187767ull) << hash;
}

// The hint's smoke over the scene: 3.2 seconds in, the last puff (1.2 s
// behind the first) has flown and gathered, the first still circles as it
// fades, so every puff rings the book and the rest of the frame is left alone.
TEST_F(L01Test, TheHintsSmokeGathersRoundTheBook)
{
    Jorl::SeedRandom(38);
    int left, top, width, height;
    mLevel->FindObject(L"book")->GetCurrentState()->GetScreenBounds(left, top, width, height);
    auto* hint = new FxHint(left, top, width, height);
    mLevel->mEffects->Add(hint, L"");
    for (int i = 0; i < 320; ++i)
        mLevel->mEffects->Update();
    const int cx = hint->mCentreX, cy = hint->mCentreY, radius = hint->mRadius;
    Jorl::MemoryImage with, without;
    with.CreateEmpty(1024, 768);
    without.CreateEmpty(1024, 768);
    {
        Jorl::Graphics g(&with);
        mLevel->Draw(&g);
    }
    mLevel->mEffects->Clear();
    {
        Jorl::Graphics g(&without);
        mLevel->Draw(&g);
    }
    int onRing = 0, far = 0;
    for (int y = 0; y < 768; ++y)
        for (int x = 0; x < 1024; ++x) {
            if (with.GetPixels()[y * 1024 + x] == without.GetPixels()[y * 1024 + x])
                continue;
            const double d = std::hypot(x - cx, y - cy);
            onRing += std::abs(d - radius) < 40;
            far += d > radius + 150;
        }
    EXPECT_GT(onRing, 2000) << "smoke on the circle round the book";
    EXPECT_EQ(far, 0);
    FreeFxImages();
}

// The scene's blocks as the player meets them: the arrival, the diary in
// the coach, the eye that lifts the mist, the way on.
TEST_F(L01Test, TheBlocksTellTheArrivalAndOpenTheWays)
{
    LevelManager* manager = LevelManager::GetInstance();
    manager->Reset();
    manager->mCurrentLevel = mLevel.get();
    Tutorial::GetInstance()->mEnabled = false;
    Diary::GetInstance()->mUnlockedPages = 1;
    SoundBank* bank = SoundBank::GetInstance();
    bank->Reset();
    mApp->mDebugKeysEnabled = true; // the bank's history lists every sound started
    auto played = [bank] {
        std::vector<std::wstring> names;
        for (const auto& entry : bank->mHistory)
            names.push_back(entry.text);
        bank->mHistory.clear();
        return names;
    };
    auto state = [this](const wchar_t* object) { return mLevel->FindObject(object)->GetCurrentState()->mName; };

    MusicManager::GetInstance()->LoadTracks(); // the packs; no music plays here
    mLevel->RunProcedure(L"OnEnter");
    EXPECT_EQ(MusicManager::GetInstance()->CurrentPackName(), L"Beginning");
    EXPECT_EQ(state(L"FirstQuestionFlag"), L"Asked");
    EXPECT_EQ(state(L"click"), L"Active");
    TextLayer& texts = *mLevel->mTextLayer;
    ASSERT_EQ(texts.mKeys.size(), 2u);
    EXPECT_EQ(texts.GetKey(0), L"L01_TEXT_ARRIVAL");
    EXPECT_FLOAT_EQ(texts.mDelays[0], 4.0f);
    EXPECT_FLOAT_EQ(texts.mDelays[1], 4.0f) << "the second passes by itself too, before the diary's tip";
    mLevel->RunProcedure(L"OnEnter");
    EXPECT_EQ(texts.mKeys.size(), 2u) << "told once";

    mLevel->RunProcedure(L"OnHint");
    EXPECT_EQ(mLevel->mHintObjectName, L"book");

    mLevel->FindObject(L"book")->Click();
    EXPECT_EQ(state(L"book"), L"Taken");
    EXPECT_EQ(state(L"click"), L"Idle");
    EXPECT_EQ(state(L"GoTo_L01_ST"), L"Pre_Active");
    EXPECT_EQ(Diary::GetInstance()->mUnlockedPages, 2);
    EXPECT_EQ(texts.GetKey(2), L"L01_TEXT_BOOK");
    EXPECT_EQ(played(), std::vector<std::wstring>{L"L01_book_pickup"});
    SceneObject* book = mLevel->FindObject(L"book");
    EXPECT_EQ(book->GetCurrentState()->mColor.mAlpha, 255) << "the flight shows the book";
    for (int i = 0; i < 101; ++i)
        mLevel->Update();
    EXPECT_EQ(state(L"GoTo_L01_ST"), L"Active") << "the coach's window lights up after a second";
    EXPECT_GT(book->GetCurrentState()->mColor.mAlpha, 0);
    EXPECT_LT(book->GetCurrentState()->mColor.mAlpha, 255) << "and fades it";
    {
        // A scene read back from a save puts the book in its state at rest.
        const std::unique_ptr<Level> again = LoadGameScene(L"L01");
        SceneObject* rest = again->FindObject(L"book");
        rest->SetState(L"Taken");
        EXPECT_EQ(rest->GetCurrentState()->mColor.mAlpha, 0) << "not back in the car";
    }

    mLevel->FindObject(L"eye")->Click();
    EXPECT_EQ(state(L"wallmist"), L"FadeOut");
    EXPECT_EQ(state(L"GoTo_L02"), L"Active");
    EXPECT_EQ(texts.GetKey(3), L"L01_TEXT_MIST");
    // The text says the eye closed: it does, and the puddle no longer
    // says that something looks back.
    EXPECT_EQ(state(L"eye"), L"Closed");
    EXPECT_EQ(state(L"puddle"), L"Still");
    for (int i = 0; i < 41; ++i)
        mLevel->Update();
    EXPECT_LT(mLevel->FindObject(L"eye")->GetCurrentState()->mScaleY, 0.15f) << "shut to a slit";
    EXPECT_EQ(NameAt(358, 458), L"puddle");
    EXPECT_EQ(mLevel->FindObject(L"puddle")->GetText(), L"Only my own face in the water now.");
    EXPECT_EQ(texts.mKeys.size(), 4u);
    mLevel->mHintObjectName.clear();
    mLevel->RunProcedure(L"OnHint");
    EXPECT_EQ(mLevel->mHintObjectName, L"GoTo_L02");

    mLevel->FindObject(L"city_sign")->Click();
    EXPECT_EQ(mLevel->mTopTextBar->mText, L"The sign reads: Harrowmere.");
    std::vector<std::wstring> sounds = played();
    EXPECT_NE(std::find(sounds.begin(), sounds.end(), L"L01_sign_creak"), sounds.end());

    mLevel->FindObject(L"GoTo_L02")->Click();
    EXPECT_EQ(manager->mNextLevelName, L"L02");

    // The gate's timetable: a crow, the coach, two drips, in time order.
    const auto& entries = mLevel->mAmbientTrack->mEntries;
    ASSERT_EQ(entries.size(), 4u);
    EXPECT_FLOAT_EQ(mLevel->mAmbientTrack->mLength, 12.0f);
    EXPECT_EQ(entries[0].sound, L"L01_amb_crow");
    EXPECT_TRUE(std::is_sorted(entries.begin(), entries.end(),
                               [](const AmbientEntry& a, const AmbientEntry& b) { return a.time < b.time; }));
    for (int i = 0; i < 1200; ++i)
        mLevel->mAmbientTrack->Update();
    EXPECT_EQ(played(), (std::vector<std::wstring>{L"L01_amb_crow", L"L01_amb_creak", L"L01_amb_drip", L"L01_amb_drip"}));
    EXPECT_TRUE(mMissing.empty());

    manager->Reset();
    mApp->mDebugKeysEnabled = false;
    bank->Reset();
    MusicManager::GetInstance()->Reset();
}

} // namespace
