#pragma once
// The sample game's scenes on the headless backend, from the data as the
// build lays it out for the program: the start folder's "data" is the
// game's data folder, the text table is read, and every text the scenes
// ask for and the table lacks is recorded.
#include "tests/game/scene/SceneFixture.h"

#include "game/app/TextTable.h"
#include "game/fx/FxImages.h"
#include "game/scene/LevelManager.h"
#include "game/scene/SceneObject.h"

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace SceneTest {

class GameDataFixture : public SceneFixture {
protected:
    void SetUp() override
    {
        namespace fs = std::filesystem;
        SceneFixture::SetUp();
        fs::remove(fs::path(mFolder.Path()) / "data");
        fs::create_directory_symlink(JORL_GAME_DATA, fs::path(mFolder.Path()) / "data");
        gTextTable = &mTexts;
        LoadTextTable(L"data/locbase.xml");
        MissingTexts() = &mMissing;
        SetTextMessageHook(&RecordMissingText);
    }

    void TearDown() override
    {
        if (mEntered) {
            LevelManager::GetInstance()->Reset();
            mEntered.reset();
        }
        SetTextMessageHook(nullptr);
        MissingTexts() = nullptr;
        gTextTable = nullptr;
        // The scenes' effects keep their pictures class-wide: they belong
        // to this test's application, which goes now.
        FreeFxImages();
        SceneFixture::TearDown();
    }

    // The game's scene of that name, read and activated.
    static std::unique_ptr<Level> LoadGameScene(const std::wstring& name)
    {
        auto level = std::make_unique<Level>();
        level->mName = name;
        level->Load(Jorl::WStringToString(name));
        level->Activate();
        return level;
    }

    // The game's scene of that name, read, activated and made the level
    // manager's current one; it stays until the next Enter or the test's end.
    Level& Enter(const wchar_t* name)
    {
        LevelManager::GetInstance()->Reset();
        mEntered = LoadGameScene(name);
        LevelManager::GetInstance()->mCurrentLevel = mEntered.get();
        return *mEntered;
    }

    static std::wstring NameAt(Level& level, int x, int y)
    {
        SceneObject* object = level.ObjectAt(x, y);
        return object ? object->mName : L"(none)";
    }

    TextTable mTexts;
    std::vector<std::wstring> mMissing;
    std::unique_ptr<Level> mEntered;

private:
    static std::vector<std::wstring>*& MissingTexts()
    {
        static std::vector<std::wstring>* texts = nullptr;
        return texts;
    }

    static void RecordMissingText(const std::wstring& text, const std::wstring&)
    {
        if (MissingTexts())
            MissingTexts()->push_back(text);
    }
};

} // namespace SceneTest
