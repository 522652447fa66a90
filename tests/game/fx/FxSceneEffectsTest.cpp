// The effects that act on scene objects or the scene's text: the flight to
// the diary, the L15 quake and the credits text, each made by its factory
// name in a scene that the level manager holds as current.
#include "tests/game/scene/ScriptFixture.h"

#include "tests/game/fx/FxClock.h"

#include "engine/image/ImageLib.h"
#include "engine/util/MersenneTwister.h"
#include "game/fx/CreateEffect.h"
#include "game/fx/FxCreditsText.h"
#include "game/fx/FxFlyToDiary.h"
#include "game/fx/FxImages.h"
#include "game/fx/FxList.h"
#include "game/fx/FxQuake_L15.h"
#include "game/scene/ObjectState.h"
#include "game/scene/SceneObject.h"

#include <memory>

namespace {

class FxSceneEffectsTest : public ScriptTest::ScriptFixture {
protected:
    // Registers the sound the flight plays, and writes a 20x20 PNG that the book's states load as
    // "data/book".
    void SetUp() override
    {
        ScriptFixture::SetUp();
        Sound("fly_to_diary");
        Write("data/sound/sounds.xml", "<sounds><s name=\"fly_to_diary\" path=\"fly_to_diary\"/></sounds>\n");
        // Reading the table maps the name fly_to_diary to its file, so PlaySound can find it and
        // PlayedNames can record it.
        SoundBank::GetInstance()->ReadSoundTable("data/sound/sounds.xml");
        ImageLib::Image picture;
        ASSERT_TRUE(picture.Allocate(20, 20));
        // 20 x 20 = 400 pixels, all set to one opaque colour.
        for (int i = 0; i < 400; ++i)
            picture.GetBits()[i] = 0xFF336699u;
        ASSERT_TRUE(ImageLib::WritePNG((mFolder / "data/book.png"), picture));
    }
    void TearDown() override
    {
        // Effect images are freed before the base fixture tears down the scene.
        FreeFxImages();
        ScriptFixture::TearDown();
    }

    // Builds an effect by its factory name, checks that its mKind matches T::kKind, and only then
    // casts it to T. The caller owns the result.
    template <class T>
    std::unique_ptr<T> Make(const wchar_t* name, const wchar_t* args)
    {
        FxBaseClass* effect = CreateEffect(name, args);
        EXPECT_NE(effect, nullptr) << "made by the factory";
        EXPECT_EQ(effect ? effect->mKind : 0, T::kKind);
        return std::unique_ptr<T>(static_cast<T*>(effect));
    }
};

// Both states use the same picture at (450, 330). "Flying" is the state the flight animates, and
// "Lying" is the state a reset returns to.
constexpr const char* kBookScene = R"(<level>
  <object name="book"><state name="Lying" img="data/book" pos="450,330"/><state name="Flying" img="data/book" pos="450,330"/></object>
</level>)";

TEST_F(FxSceneEffectsTest, TheObjectFliesToTheDiaryHalfwayAtScale055Alpha127AndTurnedHalfRound)
{
    Level& level = AddScene("Fly", kBookScene);
    SceneObject& book = *level.FindObject(L"book");
    book.SetState(L"Flying");
    // The argument names the scene object, so the flight holds a pointer to the book and starts
    // from its position.
    auto fly = Make<FxFlyToDiary>(L"FlyToDiary", L"book");
    ASSERT_EQ(fly->mObject, &book);
    EXPECT_FLOAT_EQ(fly->mStartX, 450);
    EXPECT_NE(book.GetCurrentState()->GetImage(), nullptr) << "activated";
    // 75 updates is halfway: x = (450 + 50) / 2 = 250 and y = (330 + 730) / 2 = 530. The scale is
    // midway to 0.55, alpha is 127 and the rotation is 180 degrees.
    for (int i = 0; i < 75; ++i)
        fly->Update();
    const ObjectState& state = *book.GetCurrentState();
    EXPECT_NEAR(state.mX, (450 + 50) / 2.0, 0.01);
    EXPECT_NEAR(state.mY, (330 + 730) / 2.0, 0.01);
    EXPECT_NEAR(state.mScaleX, 0.55, 1e-4);
    EXPECT_EQ(state.mColor.mAlpha, 127);
    EXPECT_NEAR(state.mRotation, 180, 0.01);
    EXPECT_EQ(PlayedNames(), std::vector<std::wstring>{L"fly_to_diary"});

    // A spark on every second update while the object flies, then the
    // last spark's life.
    int updates = 75;
    size_t most = 0;
    // The cap of 1000 updates keeps a flight that never finishes from hanging the test.
    while (!fly->IsFinished() && updates < 1000) {
        fly->Update();
        most = std::max(most, fly->mSparks.size());
        ++updates;
    }
    EXPECT_GE(updates, 250);
    EXPECT_LE(updates, 252);
    // With one spark every second update and a spark life of about a second, at most 50 or 51 are
    // alive at once.
    EXPECT_GE(most, 50u) << "a second's sparks at once";
    EXPECT_LE(most, 51u);
    EXPECT_NEAR(state.mX, 50, 0.01);
    EXPECT_EQ(state.mColor.mAlpha, 0);
    // Destroying the effect frees the book's pictures, which its creation activated.
    fly.reset();
    EXPECT_EQ(book.GetCurrentState()->GetImage(), nullptr) << "its pictures freed with the effect";
}

TEST_F(FxSceneEffectsTest, SparksComeFromTheGeneratorInOrderAndFadeInAndOut)
{
    AddScene("Fly", kBookScene).FindObject(L"book")->SetState(L"Lying");
    Jorl::SeedRandom(31);
    Jorl::MersenneTwister twin(31);
    // The "S:" prefix still finds the book but silences the flight.
    auto fly = Make<FxFlyToDiary>(L"FlyToDiary", L"S:book");
    fly->Update();
    EXPECT_TRUE(fly->mSparks.empty()) << "the timer is not past 0.01 at the first update";
    fly->Update();
    ASSERT_EQ(fly->mSparks.size(), 1u);
    const auto& s = fly->mSparks[0];
    // Around the position of this update: 2 % of the way to the button.
    const float x = 450 + 0.02f / 1.5f * (50 - 450), y = 330 + 0.02f / 1.5f * (730 - 330);
    // The spark's six draws come in this order: scale, x, y, x speed, y speed, spin. Positions
    // spread ±20 around the flight's point.
    EXPECT_FLOAT_EQ(s.mScale, twin.NextFloat(0.6f) + 0.2f);
    EXPECT_NEAR(s.mX, twin.NextFloat(40) + x - 20, 1e-3);
    EXPECT_NEAR(s.mY, twin.NextFloat(40) + y - 20, 1e-3);
    EXPECT_FLOAT_EQ(s.mVX, twin.NextFloat(30) - 20);
    EXPECT_FLOAT_EQ(s.mVY, twin.NextFloat(20) - 30);
    EXPECT_FLOAT_EQ(s.mSpin, twin.NextFloat(120) + 30);
    EXPECT_EQ(Jorl::RandomInt(1 << 30), int(twin.NextInt(1 << 30))) << "six draws a spark";
    EXPECT_TRUE(fly->mSilent);
    EXPECT_TRUE(PlayedNames().empty()) << "\"S:\" flies without the sound";

    const struct {
        float q;
        int alpha;
    } alphas[] = {{0, 0}, {0.1f, 127}, {0.5f, 255}, {0.875f, 128}, {1, 0}};
    for (const auto& a : alphas)
        EXPECT_EQ(FxFlyToDiary::SparkAlpha(a.q), a.alpha) << a.q;
}

TEST_F(FxSceneEffectsTest, WithoutTheObjectNothingFliesButTheSoundAndSparksStillCome)
{
    AddScene("Fly", kBookScene);
    // Both an empty argument and an unknown name leave the flight without an object, but it still
    // plays its sound.
    for (const wchar_t* args : {L"", L"nobody"}) {
        auto fly = Make<FxFlyToDiary>(L"FlyToDiary", args);
        EXPECT_EQ(fly->mObject, nullptr);
        for (int i = 0; i < 2; ++i)
            fly->Update();
        ASSERT_EQ(fly->mSparks.size(), 1u);
        // With no object the flight's point stays at (0, 0), so the spark lies within its ±20
        // spread.
        EXPECT_LT(std::abs(fly->mSparks[0].mX), 21.0f) << "around (0, 0)";
    }
    EXPECT_EQ(PlayedNames().size(), 2u);
}

TEST_F(FxSceneEffectsTest, ANewGameDuringAFlightShowsTheObjectAgain)
{
    Level& level = AddScene("Fly", kBookScene);
    level.FindObject(L"book")->SetState(L"Flying");
    // The flight goes into the level's own effect list, so resetting the level affects it.
    level.mEffects->Add(CreateEffect(L"FlyToDiary", L"book"), L"");
    for (int i = 0; i < 50; ++i)
        level.mEffects->Update();
    // The reset comes 50 updates into the flight, before the effect finishes and is deleted.
    level.ResetObjects();
    const ObjectState* state = level.FindObject(L"book")->GetCurrentState();
    EXPECT_EQ(state->mName, L"Lying");
    EXPECT_NE(state->GetImage(), nullptr) << "the flight's end must not free the reset object's pictures";
}

constexpr const char* kCemetery = R"(<level>
  <object name="quake_parent"><state name="Still"/><state name="ForProgrammChanges"/></object>
</level>)";

TEST_F(FxSceneEffectsTest, TheQuakeShakesOnlyL15sStateJumpsFromTheGeneratorAndSettles)
{
    Level& elsewhere = AddScene("L14", kCemetery);
    Level& cemetery = AddScene("L15", kCemetery);
    // Made before the current level is set to the L15 scene, so the quake finds no state to shake.
    EXPECT_EQ(Make<FxQuake_L15>(L"L15_Quake", L"")->mState, nullptr) << "not in L15";
    LevelManager::GetInstance()->mCurrentLevel = &cemetery;
    ObjectState* state = cemetery.FindObject(L"quake_parent")->FindState(L"ForProgrammChanges");
    (void)elsewhere;

    // The shake timer is static and shared between quakes, so it is zeroed to make the first
    // shake's update predictable.
    FxQuake_L15::sShakeTimer = 0;
    Jorl::SeedRandom(8);
    Jorl::MersenneTwister twin(8);
    auto quake = Make<FxQuake_L15>(L"L15_Quake", L"");
    ASSERT_EQ(quake->mState, state);
    int updates = 0, shakes = 0;
    while (!quake->IsFinished()) {
        quake->Update();
        ++updates;
        // A shake shows as the timer back at 0. Each shake draws dx and then dy from the twin.
        if (FxQuake_L15::sShakeTimer == 0 && !quake->IsFinished()) {
            ++shakes;
            const float dx = twin.NextFloat(100) - 50, dy = twin.NextFloat(100) - 50;
            // dx lies in [-50, 50), so f = 10/|dx| + 1 is at least 1.2. The position is shifted by
            // a quarter of the size grown by the zoom.
            const float f = 10 / std::fabs(dx) + 1;
            EXPECT_FLOAT_EQ(state->mScaleX, f);
            EXPECT_FLOAT_EQ(state->mFinalScaleY, f);
            EXPECT_NEAR(state->mX, dx - (f * 1024 - 1024) * 0.25f, 1e-3);
            EXPECT_NEAR(state->mY, dy - (f * 768 - 768) * 0.25f, 1e-3);
            EXPECT_GE(f, 1.2f);
        }
    }
    const int finishAt = StepsToPass(5.0f);
    EXPECT_EQ(updates, finishAt);
    // Over the five-second run there is one shake every 16 updates, 31 in all.
    EXPECT_EQ(shakes, 31) << "one every 16 updates";
    // Once finished, the state is settled at x 0 and a scale of 1.2.
    EXPECT_EQ(state->mX, 0);
    EXPECT_EQ(state->mStartY, 0);
    EXPECT_FLOAT_EQ(state->mScaleY, 1.2f);
    EXPECT_FLOAT_EQ(state->mStartScaleX, 1.2f);

    // The timer is shared: a second quake right after a first shakes at
    // once when the timer is already past 0.15.
    FxQuake_L15::sShakeTimer = 0.2f;
    auto second = Make<FxQuake_L15>(L"L15_Quake", L"");
    second->Update();
    EXPECT_EQ(FxQuake_L15::sShakeTimer, 0.0f);
    EXPECT_GE(state->mScaleX, 1.2f);
}

TEST(FxQuakeTest, AJumpOf25ZoomsTo1Point4AndOneOf0IsLimited)
{
    const struct {
        float dx, scale;
    } cases[] = {{25, 1.4f}, {-25, 1.4f}, {50, 1.2f}, {0, 1001}, {0.001f, 1001}, {-0.02f, 501}};
    for (const auto& c : cases)
        EXPECT_FLOAT_EQ(FxQuake_L15::JumpScale(c.dx), c.scale) << c.dx;
    // (1.4 * 1024 - 1024) * 0.25 = 102.4, and 25 - 102.4 = -77.4.
    EXPECT_NEAR(25 - (FxQuake_L15::JumpScale(25) * 1024 - 1024) * 0.25f, -77.4f, 1e-3);
}

TEST_F(FxSceneEffectsTest, TheCreditsTextIsLookedUpAndEndsAfterFortySeconds)
{
    mTexts[L"CREDITS"] = L"Made by us";
    // The argument is ignored, and the text is looked up under "CREDITS".
    auto credits = Make<FxCreditsText>(L"LCredits_Text", L"ignored");
    EXPECT_EQ(credits->mText, L"Made by us");
    const int finishAt = StepsToPass(40.0f);
    for (int i = 1; i <= finishAt; ++i) {
        credits->Update();
        ASSERT_EQ(credits->IsFinished(), i == finishAt) << i;
    }
    // With no text table, a newly made credits effect has an empty text.
    gTextTable = nullptr;
    EXPECT_TRUE(FxCreditsText().mText.empty()) << "no table yet: an empty text";
}

} // namespace
