#pragma once
// The scripts' world: a sound manager on the null output with a few short
// sounds in the bank's table, the game's text table, and scenes read from
// XML text and handed to the level manager, the first one current.
#include "tests/game/audio/AudioGameTestSupport.h"

#include "engine/sound/SoundInstance.h"
#include "engine/util/StringUtil.h"
#include "engine/xml/XMLParser.h"
#include "game/app/TextTable.h"
#include "game/scene/Level.h"
#include "game/scene/LevelManager.h"
#include "game/scene/LevelState.h"
#include "game/scene/Procedure.h"
#include "game/ui/Diary.h"
#include "game/ui/Guide.h"
#include "game/ui/InterfacePanel.h"
#include "game/ui/Tutorial.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace ScriptTest {

class ScriptFixture : public ::testing::Test, public AudioGameTest::Fixture {
protected:
    void SetUp() override
    {
        LevelManager::DeleteInstance();
        Tutorial::GetInstance()->mEnabled = false;
        std::string table = "<sounds>\n";
        for (const char* name : {"bell", "creak", "crow", "drip", "correct_objclick", "regular_click"}) {
            Sound(name);
            table += std::string("<s name=\"") + name + "\" path=\"" + name + "\"/>\n";
        }
        Write("data/sound/sounds.xml", table + "</sounds>\n");
        SoundBank::GetInstance()->ReadSoundTable("data/sound/sounds.xml");
        mTexts = {{L"HELLO", L"Hello"}, {L"IDEA", L"An idea"}, {L"PRESS_ANY_KEY_TO_CONTINUE", L"Click"}};
        gTextTable = &mTexts;
    }

    void TearDown() override
    {
        LevelManager::DeleteInstance();
        // Their pictures belong to this test's application.
        Tutorial::DeleteInstance();
        Diary::DeleteInstance();
        InterfacePanel::DeleteInstance();
        Guide::DeleteInstance();
        gTextTable = nullptr;
    }

    // A scene read from the XML text, registered under its name; the first
    // one becomes current.
    Level& AddScene(const std::string& name, const std::string& xml)
    {
        Write("data/" + name + ".xml", xml);
        auto level = std::make_unique<Level>();
        level->mName = Jorl::StringToWString(name);
        level->Load(name);
        Level& result = *level;
        LevelManager* manager = LevelManager::GetInstance();
        if (!manager->mCurrentLevel)
            manager->mCurrentLevel = &result;
        manager->mLevels[level->mName] = std::move(level);
        return result;
    }

    // The state a block left pending for an object of a scene that is not
    // loaded, or empty.
    static std::wstring PendingState(const wchar_t* level, const wchar_t* object)
    {
        if (LevelState* state = LevelManager::GetInstance()->FindLevelState(level))
            for (const SavedObjectState& saved : state->mObjects)
                if (saved.mObjectName == object)
                    return saved.mStateName;
        return std::wstring();
    }

    // One block read from the XML text, its root the block's element.
    std::unique_ptr<Procedure> ReadBlock(const std::string& xml)
    {
        Write("block.xml", xml);
        Jorl::XMLParser parser;
        auto block = std::make_unique<Procedure>();
        Jorl::XMLToken start;
        if (parser.Open("block.xml") && parser.NextToken(&start))
            block->Read(&parser, &start);
        return block;
    }

    // The sounds started so far, in order, with their volume and pan.
    struct Played {
        std::wstring name;
        double volume;
        int pan;
        bool operator==(const Played&) const = default;
    };
    std::vector<Played> PlayedSounds()
    {
        std::vector<Played> played;
        for (const SoundChannel& channel : SoundBank::GetInstance()->mChannels) {
            auto* instance = static_cast<Jorl::DSoundInstance*>(channel.instance);
            if (instance)
                played.push_back({channel.name, instance->GetVolume(), instance->mPan});
        }
        return played;
    }
    std::vector<std::wstring> PlayedNames()
    {
        std::vector<std::wstring> names;
        for (const Played& p : PlayedSounds())
            names.push_back(p.name);
        return names;
    }

    TextTable mTexts;
};

} // namespace ScriptTest
