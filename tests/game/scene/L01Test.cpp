// The sample game's first scene on the headless backend, from the data as
// the build lays it out for the program.
#include "tests/game/scene/SceneFixture.h"

#include "game/app/TextTable.h"

#include <filesystem>

namespace {

namespace fs = std::filesystem;

std::vector<std::wstring>* gMissingTexts = nullptr;

void RecordMissingText(const std::wstring& text, const std::wstring&)
{
    if (gMissingTexts)
        gMissingTexts->push_back(text);
}

class L01Test : public SceneTest::SceneFixture {
protected:
    void SetUp() override
    {
        SceneFixture::SetUp();
        // The game's data folder: the written files beside the pictures the
        // build draws of them.
        fs::remove(fs::path(mFolder.Path()) / "data");
        fs::create_directory_symlink(JORL_GAME_DATA, fs::path(mFolder.Path()) / "data");
        gTextTable = &mTexts;
        LoadTextTable(L"data/locbase.xml");
        gMissingTexts = &mMissing;
        SetTextMessageHook(&RecordMissingText);
        mLevel = LoadL01();
    }

    void TearDown() override
    {
        mLevel.reset();
        SetTextMessageHook(nullptr);
        gMissingTexts = nullptr;
        gTextTable = nullptr;
        SceneFixture::TearDown();
    }

    std::unique_ptr<Level> LoadL01()
    {
        auto level = std::make_unique<Level>();
        level->mName = L"L01";
        level->Load("L01");
        level->Activate();
        return level;
    }

    std::wstring NameAt(int x, int y)
    {
        SceneObject* object = mLevel->ObjectAt(x, y);
        return object ? object->mName : L"(none)";
    }

    TextTable mTexts;
    std::vector<std::wstring> mMissing;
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

} // namespace
