#pragma once
// The game's application object on a chosen window system, in a private
// start folder (with its own data/locbase.xml) and private data homes.
#include "engine/platform/files/FileSystem.h"
#include "engine/util/Folders.h"
#include "game/program/App.h"

#include <cstdlib>
#include <fstream>
#include <string>
#include <unistd.h>

namespace GameTest {

class TempFolder {
public:
    TempFolder()
    {
        const char* base = std::getenv("TMPDIR");
        std::string pattern = std::string(base && base[0] == '/' ? base : "/tmp") + "/jorl-game-XXXXXX";
        if (char* made = mkdtemp(pattern.data()))
            mPath = made;
    }
    ~TempFolder()
    {
        if (!mPath.empty())
            Jorl::Platform::DeleteTree(mPath);
    }
    const std::string& Path() const { return mPath; }

private:
    std::string mPath;
};

inline void WriteFile(const std::string& path, const std::string& text)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
}

inline std::string ReadFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// A start folder holding data/locbase.xml, made current for the scope, and
// private data and configuration homes.
class StartFolder {
public:
    StartFolder()
    {
        mOldFolder = Jorl::Platform::CurrentFolder();
        Jorl::Platform::MakeFolder(mFolder.Path() + "/start");
        Jorl::Platform::MakeFolder(mFolder.Path() + "/start/data");
        WriteFile(mFolder.Path() + "/start/data/locbase.xml",
                  "<Root>\n  <T key=\"APP_TITLE\">TestTitle</T>\n  <T key=\"DEFAULT_PLAYER_NAME\">Anna</T>\n"
                  // The controller reads its message at construction.
                  "  <T key=\"CORRUPTED_PROFILE\">Damaged</T>\n</Root>\n");
        Jorl::Platform::ChangeFolder(mFolder.Path() + "/start");
        setenv("XDG_DATA_HOME", (mFolder.Path() + "/data").c_str(), 1);
        setenv("XDG_CONFIG_HOME", (mFolder.Path() + "/config").c_str(), 1);
        Jorl::SetAppDataFolder("");
    }
    ~StartFolder()
    {
        Jorl::Platform::ChangeFolder(mOldFolder);
        Jorl::SetAppDataFolder("");
    }
    std::string Path() const { return mFolder.Path() + "/start"; }
#ifdef JORL_GAME_DATA
    // Links a folder of the data the tools made at build time (e.g. "sound")
    // into the start folder's data.
    void LinkGeneratedData(const std::string& folder) const
    {
        symlink((std::string(JORL_GAME_DATA) + "/" + folder).c_str(), (Path() + "/data/" + folder).c_str());
    }
#endif
    std::string AppData() const { return mFolder.Path() + "/data/Quillfen/Umbrafold_Harrowmere/"; }

private:
    TempFolder mFolder;
    std::string mOldFolder;
};

// The sounds the first loading preloads.
inline constexpr const wchar_t* kPreloadedSounds[] = {
    L"AMB_L15", L"zoom_in", L"zoom_out", L"AMB_L01", L"iface_panel_up", L"iface_panel_down", L"AMB_L02",
    L"diary_close", L"diary_page_change", L"AMB_L03", L"inv_scroll", L"hint_fx", L"AMB_L04", L"greatjob_wnd",
    L"pick_item_from_inv", L"AMB_L05", L"iface_tools_clues_change", L"diary_open", L"AMB_L06", L"fly_to_diary",
    L"multiclick_fx", L"AMB_L09", L"hint_filled", L"invitem_fly", L"AMB_L10", L"correct_objclick",
    L"menu_button_over", L"AMB_L11", L"regular_click", L"options_volume_test", L"ho_scene_in", L"ho_scene_out"};

// The game's application that stays in the test's working folder.
class TestGameApp : public App {
public:
    using App::App;
    bool OverrideChangeDir(const std::string&) override { return true; }
};

} // namespace GameTest
