// The game's loading procedure, run on the engine's loading thread: at the
// first start everything the front end needs, reporting progress to the
// loading screen; on every later run the scene the level manager asks for.
#include "game/program/App.h"

#include "engine/font/ImageFont.h"
#include "engine/util/StringUtil.h"
#include "game/audio/MusicManager.h"
#include "game/audio/SoundBank.h"
#include "game/profile/ProfileManager.h"
#include "game/scene/LevelManager.h"
#include "game/ui/Controller.h"
#include "game/ui/LoadingScreen.h"
#include "game/ui/Cursors.h"

namespace {

Jorl::ImageFont* LoadFont(App* app, const wchar_t* path)
{
    return new Jorl::ImageFont(app, Jorl::WStringToString(path));
}

void LoadSounds(std::initializer_list<const wchar_t*> names)
{
    for (const wchar_t* name : names)
        SoundBank::GetInstance()->LoadSound(name);
}

} // namespace

void App::LoadingThreadProc()
{
    Controller* controller = Controller::GetInstance();
    LevelManager* levels = LevelManager::GetInstance();
    if (!controller->mLoadingScreen.load()) {
        levels->LoadLevel(levels->mLoadTarget);
        return;
    }

    // Returns from the procedure at each stop point once closing has begun.
#define STOP_POINT()                                                                                                   \
    do {                                                                                                               \
        if (mClosing)                                                                                                  \
            return;                                                                                                    \
    } while (0)

    auto report = [controller](float progress) { controller->SetLoadingProgress(progress); };

    // No game picture while loading: the system cursor is hidden with
    // custom cursors on, else the system hand shows.
    SetCursorType(0);

    gSmallFont = LoadFont(this, L"data/fonts/small.txt");
    gMediumFont = LoadFont(this, L"data/fonts/medium.txt");
    gDiaryFont = LoadFont(this, L"data/fonts/diary.txt");
    STOP_POINT();

    report(0.05f);
    MusicManager::GetInstance()->LoadTracks();
    STOP_POINT();

    report(0.10f);
    // The bank is made here, after the fonts: its history uses the small one.
    SoundBank::GetInstance()->SetDebugFont(gSmallFont);
    SoundBank::GetInstance()->ReadSoundTable("data/sound/sounds.xml");
    LoadSounds({L"AMB_L15"});
    STOP_POINT();

    report(0.15f);
    STOP_POINT();
    report(0.20f);
    STOP_POINT();

    controller->CreateGameWidget();
    report(0.25f);
    report(0.30f);
    STOP_POINT();

    ProfileManager::GetInstance()->LoadGame();
    std::wstring saved = levels->GetCurrentLevelName();
    if (!saved.empty())
        levels->LoadLevel(saved);
    STOP_POINT();

    LoadSounds({L"zoom_in", L"zoom_out", L"AMB_L01"});
    report(0.40f);

    LoadSounds({L"iface_panel_up", L"iface_panel_down", L"AMB_L02"});
    report(0.45f);
    STOP_POINT();

    LoadSounds({L"diary_close", L"diary_page_change", L"AMB_L03"});
    report(0.47f);
    STOP_POINT();

    LoadSounds({L"inv_scroll", L"hint_fx", L"AMB_L04"});
    report(0.50f);
    STOP_POINT();

    LoadSounds({L"greatjob_wnd", L"pick_item_from_inv", L"AMB_L05"});
    STOP_POINT();

    report(0.55f);
    LoadSounds({L"iface_tools_clues_change", L"diary_open", L"AMB_L06"});
    report(0.60f);
    STOP_POINT();

    LoadSounds({L"fly_to_diary", L"multiclick_fx", L"AMB_L09"});
    report(0.65f);
    STOP_POINT();

    LoadSounds({L"hint_filled", L"invitem_fly", L"AMB_L10"});
    report(0.70f);

    LoadSounds({L"correct_objclick", L"menu_button_over", L"AMB_L11"});
    report(0.75f);
    STOP_POINT();

    LoadSounds({L"regular_click", L"options_volume_test", L"AMB_L15"});
    report(0.80f);
    controller->CreateSplashScreen();
    STOP_POINT();

    report(0.85f);
    LoadSounds({L"ho_scene_in"});
    controller->CreateIntro();
    STOP_POINT();

    report(0.90f);
    LoadSounds({L"ho_scene_out"});
    controller->CreateProfilesAndOptionsMenus();
    STOP_POINT();

    report(0.95f);
    controller->CreateMenus();
    STOP_POINT();

#undef STOP_POINT

    report(1.0f);
    if (mProfileCheckFailed)
        controller->ShowCorruptedProfileMessage();
    if (LoadingScreen* screen = controller->mLoadingScreen.load())
        screen->mDone.store(true, std::memory_order_release);

    SetCursorType(CURSOR_POINTER);
}
