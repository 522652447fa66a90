// The profiles menu, the new-player and delete dialogs, the first run and
// the quit confirmation as a player meets them: scripted presses, typing
// and keys through the widget manager, and the files they leave.
#include "FrontEndFixture.h"

#include "engine/app/AppBase.h"
#include "engine/image/ImageLib.h"
#include "engine/image/Graphics.h"
#include "engine/image/MemoryImage.h"
#include "engine/platform/files/AtomicFile.h"
#include "engine/platform/files/FileMove.h"
#include "engine/util/StringUtil.h"
#include "engine/widget/ButtonWidget.h"
#include "engine/widget/EditWidget.h"
#include "game/app/AppFlags.h"
#include "game/profile/ProfileManager.h"
#include "game/ui/AnimatedIntro.h"
#include "game/ui/DelProfDlg.h"
#include "game/ui/ExitDlg.h"
#include "game/ui/ImageButton.h"
#include "game/ui/MainMenu.h"
#include "game/ui/PlayerGoneDlg.h"
#include "game/ui/ProfileCreate.h"
#include "game/ui/SaveFailedDlg.h"
#include "game/ui/ProfilesMenu.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace {

using FrontEndTest::FrameHash;
using FrontEndTest::FrontEnd;
using FrontEndTest::PixelAt;
using FrontEndTest::StartList;

constexpr int kEnter = 13;
constexpr wchar_t kPaste = 22;

// The profiles menu, opened by the main menu's change-player button and
// shown.
ProfilesMenu* OpenProfiles(FrontEnd& front)
{
    return front.OpenFromMainMenu(MainMenu::BUTTON_CHANGE_PLAYER, &Controller::mProfilesMenu);
}

ProfileCreate* PressNew(FrontEnd& front, ProfilesMenu* menu)
{
    front.ClickButton(menu->mButtons[ProfilesMenu::BUTTON_NEW]);
    EXPECT_NE(menu->mCreateDialog, nullptr);
    return menu->mCreateDialog;
}

std::vector<std::wstring> Names()
{
    ProfileManager* profiles = ProfileManager::GetInstance();
    std::vector<std::wstring> names;
    for (int i = 0; i < profiles->GetProfileCount(); ++i)
        names.push_back(profiles->GetProfileName(i));
    return names;
}

TEST(ProfileScreensTest, TheNameFieldRefusesSpacePunctuationControlsAndLettersTheFontsLackAndStopsAtTwelve)
{
    FrontEnd front;
    front.ToMainMenu();
    ProfilesMenu* menu = OpenProfiles(front);
    ProfileCreate* dialog = PressNew(front, menu);
    ASSERT_NE(dialog->mCancelButton, nullptr);
    Jorl::EditWidget* field = dialog->mNameField.get();
    EXPECT_EQ(front.Manager()->mFocusWidget, field);

    struct Case {
        const wchar_t* typed;
        const wchar_t* kept;
    } const cases[] = {
        {L"Anna", L"Anna"},
        {L"Jo Ann", L"JoAnn"},
        {L"x!\"#$%&'()*+,-./y", L"xy"},
        {L"a:;<=>?@[\\]^_`{|}~b", L"ab"},
        {L"R2D2", L"R2D2"},
        {L"\x141ukasz", L"\x141ukasz"},
        {L"\x41c\x4e2d\x43d\x44f", L"\x41c\x43d\x44f"},
        {L"t\ta\x7f" L"b", L"tab"},
        {L"abcdefghijklmnopq", L"abcdefghijkl"},
    };
    for (const Case& c : cases) {
        field->SetText(L"", true);
        front.Type(c.typed);
        EXPECT_EQ(field->mText, c.kept) << c.typed;
    }

    // Pasted text meets the same rules; a line break ends it.
    field->SetText(L"", true);
    front.mApp->CopyToClipboard(std::string("Mo\x01 e\x7f\x85") + "!\xe9\r\nlost");
    front.Type(std::wstring(1, kPaste));
    EXPECT_EQ(field->mText, L"Moe\xe9");

    // Characters that never come typed or pasted here: the rule itself.
    struct CharCase {
        uint16_t character;
        bool allowed;
    } const chars[] = {
        {u'A', true},   {u'z', true},  {u'0', true},  {u'9', true},  {0x00E9, true}, {0x0416, true},
        {0x0141, true}, {0x03A9, true}, {0x00A0, true}, {u' ', false}, {u'/', false}, {u'@', false}, {u'`', false},
        // Letters the game's fonts cannot draw.
        {0x4E2D, false}, {0x0E01, false},
        {u'~', false},  {0x0000, false}, {0x001F, false}, {0x007F, false}, {0x0080, false}, {0x009F, false},
    };
    for (const CharCase& c : chars)
        EXPECT_EQ(dialog->AllowChar(0, c.character), c.allowed) << std::hex << c.character;
    // Nothing beyond the first 65536 characters is in the fonts: neither
    // half of a pair comes in.
    EXPECT_FALSE(dialog->AllowChar(0, 0xDC00)) << "a low half alone";
    EXPECT_FALSE(dialog->AllowChar(0, 0xD83D));
    EXPECT_FALSE(dialog->AllowChar(0, 0xDE00));
    EXPECT_TRUE(dialog->AllowText(0, std::wstring(L"a") + wchar_t(0xD83D) + wchar_t(0xDE00)));
    EXPECT_FALSE(dialog->AllowText(0, std::wstring(L"a") + wchar_t(0xD83D)));
    EXPECT_FALSE(dialog->AllowText(0, std::wstring(1, wchar_t(0xDE00)) + L"a"));
}

TEST(ProfileScreensTest, ATakenNameDisablesOkAndShowsWhyAndEnterThenClosesWithoutANewPlayer)
{
    FrontEnd front(StartList::Players, {"Anna", "Bo"});
    front.ToMainMenu();
    Controller* controller = front.mController;
    ProfilesMenu* menu = OpenProfiles(front);
    ProfileCreate* dialog = PressNew(front, menu);

    // An empty name: OK and Enter do nothing.
    front.ClickWidget(dialog->mOkButton.get());
    front.Key(kEnter);
    EXPECT_TRUE(dialog->mVisible);

    Jorl::MemoryImage image;
    image.CreateEmpty(1024, 768);
    Jorl::Graphics g(&image);
    dialog->Draw(&g);
    const uint32_t plain = FrameHash(image);
    front.Type(L"bO"); // letter case does not count
    front.Updates(1);
    EXPECT_TRUE(dialog->mOkButton->mDisabled);
    image.CreateEmpty(1024, 768);
    dialog->Draw(&g);
    EXPECT_NE(FrameHash(image), plain) << "the duplicate text shows";
    front.ClickWidget(dialog->mOkButton.get());
    EXPECT_TRUE(dialog->mVisible) << "a disabled OK takes no click";
    front.Type(L"x");
    front.Updates(1);
    EXPECT_FALSE(dialog->mOkButton->mDisabled);
    front.Key(8); // Backspace: taken again
    front.Updates(1);
    EXPECT_TRUE(dialog->mOkButton->mDisabled);

    front.Key(kEnter);
    EXPECT_FALSE(dialog->mVisible);
    EXPECT_FALSE(dialog->mAnswerOk);
    front.Updates(1);
    EXPECT_EQ(menu->mCreateDialog, nullptr);
    EXPECT_EQ(front.Manager()->mFocusWidget, controller);
    EXPECT_EQ(Names(), (std::vector<std::wstring>{L"Anna", L"Bo"}));
    EXPECT_EQ(menu->mState, MENU_SHOWN);

    // Cancel closes as well, with nothing made.
    dialog = PressNew(front, menu);
    front.Type(L"Cy");
    front.ClickWidget(dialog->mCancelButton.get());
    front.Updates(1);
    EXPECT_EQ(menu->mCreateDialog, nullptr);
    EXPECT_EQ(Names().size(), 2u);
}

TEST(ProfileScreensTest, ANewPlayerIsCreatedMadeCurrentAndSeesTheIntro)
{
    FrontEnd front(StartList::Players, {"Anna", "Bo"});
    front.ToMainMenu();
    Controller* controller = front.mController;
    ProfilesMenu* menu = OpenProfiles(front);
    delete controller->mIntro; // as after the intro was watched
    controller->mIntro = nullptr;
    ProfileCreate* dialog = PressNew(front, menu);
    front.Type(L"Cy");
    front.ClickWidget(dialog->mOkButton.get());
    EXPECT_TRUE(dialog->mAnswerOk);
    ProfileManager* profiles = ProfileManager::GetInstance();
    EXPECT_EQ(profiles->GetCurrentProfileName(), L"Cy");
    front.Updates(1);
    EXPECT_EQ(menu->mCreateDialog, nullptr);
    EXPECT_EQ(menu->mState, MENU_FADING_OUT);
    ASSERT_NE(controller->mIntro, nullptr);
    EXPECT_FALSE(controller->mIntro->mWatched);
    EXPECT_EQ(Names(), (std::vector<std::wstring>{L"Anna", L"Bo", L"Cy"}));
    const std::string list = front.ListXml();
    EXPECT_NE(list.find("cur=\"Cy\""), std::string::npos) << list;
    EXPECT_NE(list.find("name=\"Cy\" num=\"2\""), std::string::npos) << list;
    EXPECT_EQ(GameTest::ReadFile(front.SavePath(2)).find("cur_level=\"L01\"") != std::string::npos, true);
}

// The menu made during loading holds no player line (a long list would
// hold up the start for lines nobody sees); opened, it has one for each
// player of the list as it stands on disk. A list changed there since the
// game wrote it is read again: its players are the lines, and the current
// player, whose number it gave to another, stays current with the game in
// memory under a free number the list now names.
TEST(ProfileScreensTest, ThePlayerLinesAreMadeWhenTheMenuOpensFromTheListOnDisk)
{
    FrontEnd front(StartList::Players, {"Anna", "Bo"});
    front.ToMainMenu();
    ProfilesMenu* menu = front.mController->mProfilesMenu;
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(menu->mButtons.size(), size_t(ProfilesMenu::FIRST_PLAYER_LINE));

    ProfileManager* profiles = ProfileManager::GetInstance();
    ASSERT_TRUE(profiles->CreateProfile(L"Cy"));
    GameTest::WriteFile(front.ListPath(), FrontEndTest::PlayerListXml({"Bo"}));
    menu = OpenProfiles(front);
    std::vector<std::wstring> labels;
    for (size_t i = ProfilesMenu::FIRST_PLAYER_LINE; i < menu->mButtons.size(); ++i)
        labels.push_back(menu->mButtons[i]->mLabel);
    EXPECT_EQ(labels, (std::vector<std::wstring>{L"Bo", L"Anna"}));
    EXPECT_EQ(menu->mButtons[ProfilesMenu::BUTTON_DELETE]->mState, ImageButton::STATE_NORMAL);
    EXPECT_EQ(profiles->GetCurrentProfileName(), L"Anna");
    EXPECT_EQ(profiles->mCurrentNumber, 2);
    const std::string list = front.ListXml();
    EXPECT_NE(list.find("name=\"Anna\" num=\"2\""), std::string::npos) << list;
    EXPECT_NE(list.find("name=\"Bo\" num=\"0\""), std::string::npos) << list;
    EXPECT_EQ(list.find("Cy"), std::string::npos) << list;
}

TEST(ProfileScreensTest, SelectingAPlayerRedrawsTheNameSignAndWritesTheListWhenTheMenuHasGone)
{
    FrontEnd front(StartList::Players, {"Anna", "Bo"});
    front.ToMainMenu();
    front.ControllerUpdates(60); // the menu's fade from black is over
    auto signHash = [&] {
        Jorl::MemoryImage& frame = front.Frame();
        uint32_t hash = 0;
        for (int y = 650; y < 768; ++y)
            for (int x = 585; x < 775; ++x)
                hash = hash * 31 + PixelAt(frame, x, y);
        return hash;
    };
    const uint32_t annaSign = signHash();

    // Closing by the cross without a choice writes nothing.
    ProfilesMenu* menu = OpenProfiles(front);
    const std::string before = front.ListXml();
    front.Move(795, 95);
    front.Click(795, 95);
    front.ControllerUpdates(51);
    EXPECT_TRUE(menu->IsHidden());
    EXPECT_EQ(front.ListXml(), before);

    menu = OpenProfiles(front);
    ASSERT_EQ(menu->mButtons.size(), size_t(ProfilesMenu::FIRST_PLAYER_LINE + 2));
    ImageButton* boLine = menu->mButtons[ProfilesMenu::FIRST_PLAYER_LINE + 1];
    EXPECT_EQ(boLine->mLabel, L"Bo");
    const uint32_t unselected = FrameHash(front.Frame());
    front.Press(int(boLine->mX) + 100, int(boLine->mY) + 15);
    EXPECT_EQ(menu->mSelected, 1) << "selected on the press";
    front.Release(int(boLine->mX) + 100, int(boLine->mY) + 15);
    EXPECT_NE(FrameHash(front.Frame()), unselected) << "the highlight moved";

    front.ClickButton(menu->mButtons[ProfilesMenu::BUTTON_SELECT]);
    EXPECT_TRUE(menu->mPlayerChosen);
    EXPECT_EQ(menu->mState, MENU_FADING_OUT);
    EXPECT_EQ(ProfileManager::GetInstance()->GetCurrentProfileName(), L"Bo");
    // Loading Bo's save may write the list at once (the saved scene is
    // asked for); the menu's own write comes at the end of the fade.
    GameTest::WriteFile(front.ListPath(), "marker");
    front.ControllerUpdates(50);
    EXPECT_EQ(front.ListXml(), "marker");
    front.ControllerUpdates(1);
    EXPECT_TRUE(menu->IsHidden());
    EXPECT_NE(front.ListXml().find("cur=\"Bo\""), std::string::npos) << front.ListXml();
    EXPECT_NE(signHash(), annaSign);
}

TEST(ProfileScreensTest, DeletingMakesAnotherPlayerCurrentFirstAndRemovesOnlyThatPlayersSave)
{
    FrontEnd front(StartList::Players, {"Anna", "Bo", "Cy"});
    front.ToMainMenu();
    ProfilesMenu* menu = OpenProfiles(front);
    ProfileManager* profiles = ProfileManager::GetInstance();
    ASSERT_EQ(profiles->GetCurrentProfileName(), L"Anna");

    // Cancel leaves everyone.
    front.ClickButton(menu->mButtons[ProfilesMenu::BUTTON_DELETE]);
    ASSERT_NE(menu->mDeleteDialog, nullptr);
    EXPECT_FALSE(menu->mDeleteDialog->mText.empty());
    front.ClickWidget(menu->mDeleteDialog->mCancelButton.get());
    front.Updates(1);
    EXPECT_EQ(menu->mDeleteDialog, nullptr);
    EXPECT_EQ(Names().size(), 3u);

    // Line 0, the current player: the one at index 1 becomes current first.
    front.ClickButton(menu->mButtons[ProfilesMenu::BUTTON_DELETE]);
    front.ClickWidget(menu->mDeleteDialog->mOkButton.get());
    front.Updates(1);
    EXPECT_EQ(menu->mDeleteDialog, nullptr);
    EXPECT_EQ(front.Manager()->mFocusWidget, front.mController);
    EXPECT_EQ(profiles->GetCurrentProfileName(), L"Bo");
    EXPECT_EQ(Names(), (std::vector<std::wstring>{L"Bo", L"Cy"}));
    EXPECT_FALSE(Jorl::Platform::EntryExists(front.SavePath(0)));
    EXPECT_TRUE(Jorl::Platform::EntryExists(front.SavePath(1)));
    EXPECT_TRUE(Jorl::Platform::EntryExists(front.SavePath(2)));
    const std::string list = front.ListXml();
    EXPECT_EQ(list.find("Anna"), std::string::npos) << list;
    EXPECT_NE(list.find("cur=\"Bo\""), std::string::npos) << list;
    EXPECT_EQ(menu->mSelected, 0);
    EXPECT_EQ(menu->mState, MENU_SHOWN);

    // Line 1 (Cy): the one at index 0 (Bo) is made current; Cy goes.
    ImageButton* cyLine = menu->mButtons[ProfilesMenu::FIRST_PLAYER_LINE + 1];
    front.ClickButton(cyLine);
    front.ClickButton(menu->mButtons[ProfilesMenu::BUTTON_DELETE]);
    front.ClickWidget(menu->mDeleteDialog->mOkButton.get());
    front.Updates(1);
    EXPECT_EQ(profiles->GetCurrentProfileName(), L"Bo");
    EXPECT_EQ(Names(), (std::vector<std::wstring>{L"Bo"}));
    EXPECT_FALSE(Jorl::Platform::EntryExists(front.SavePath(2)));
    EXPECT_TRUE(Jorl::Platform::EntryExists(front.SavePath(1)));
    EXPECT_EQ(menu->mButtons[ProfilesMenu::BUTTON_DELETE]->mState, ImageButton::STATE_DISABLED);
}

// The player list changes on disk while the players menu is open: the
// player on the line chosen is gone from it, another has the number. Chosen
// to play or to delete, that player is neither: a notice over the menu
// says so, the menu shows the list's players, Anna stays current, and no
// file is written or removed. Its picture: the notice's text in the
// dialogs' light blue over its frame, the refreshed lines beside it.
TEST(ProfileScreensTest, APlayerGoneFromTheListOnDiskIsNeitherChosenNorDeleted)
{
    FrontEnd front(StartList::Players, {"Anna", "Bo", "Cy"});
    front.ToMainMenu();
    ProfilesMenu* menu = OpenProfiles(front);
    ProfileManager* profiles = ProfileManager::GetInstance();
    const struct {
        const char* stale;   // the name on line 1
        const char* newcomer; // who the list gives number 1 now
        const char* scene;    // of the newcomer's save
        bool deleting;
    } cases[] = {{"Bo", "Dee", "L07", false}, {"Dee", "Eve", "L08", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.newcomer);
        const std::string list = FrontEndTest::PlayerListXml({"Anna", c.newcomer, "Cy"});
        const std::string save = std::string("<save>\r\n\r\n<episode cur_level=\"") + c.scene + "\" />\r\n\r\n</save>";
        GameTest::WriteFile(front.ListPath(), list);
        GameTest::WriteFile(front.SavePath(1), save);
        ImageButton* line = menu->mButtons[ProfilesMenu::FIRST_PLAYER_LINE + 1];
        ASSERT_EQ(line->mLabel, Jorl::Utf8ToWString(c.stale));
        front.ClickButton(line);
        if (c.deleting) {
            front.ClickButton(menu->mButtons[ProfilesMenu::BUTTON_DELETE]);
            ASSERT_NE(menu->mDeleteDialog, nullptr);
            front.ClickWidget(menu->mDeleteDialog->mOkButton.get());
            front.Updates(1);
        } else {
            front.ClickButton(menu->mButtons[ProfilesMenu::BUTTON_SELECT]);
        }
        PlayerGoneDlg* notice = menu->mGoneDialog;
        ASSERT_NE(notice, nullptr);
        EXPECT_EQ(notice->mParent, front.Manager());
        EXPECT_FALSE(menu->mPlayerChosen);
        EXPECT_EQ(menu->mState, MENU_SHOWN);
        EXPECT_EQ(profiles->GetCurrentProfileName(), L"Anna");
        const std::vector<std::wstring> listed = {L"Anna", Jorl::Utf8ToWString(c.newcomer), L"Cy"};
        EXPECT_EQ(Names(), listed);
        ASSERT_EQ(menu->mButtons.size(), size_t(ProfilesMenu::FIRST_PLAYER_LINE + 3));
        for (size_t i = 0; i < listed.size(); ++i)
            EXPECT_EQ(menu->mButtons[ProfilesMenu::FIRST_PLAYER_LINE + i]->mLabel, listed[i]);
        EXPECT_EQ(front.ListXml(), list);
        EXPECT_EQ(GameTest::ReadFile(front.SavePath(1)), save);
        EXPECT_EQ(GameTest::ReadFile(front.SavePath(0)), FrontEndTest::kNewGameSave);
        EXPECT_EQ(GameTest::ReadFile(front.SavePath(2)), FrontEndTest::kNewGameSave);
        EXPECT_FALSE(Jorl::Platform::EntryExists(front.SavePath(1) + ".bak"));

        // The menu as the player sees it, the notice above it.
        Jorl::MemoryImage& frame = front.Frame();
        Jorl::MemoryImage under;
        under.CreateEmpty(1024, 768);
        std::copy(frame.GetPixels(), frame.GetPixels() + 1024 * 768, under.GetPixels());
        Jorl::Graphics g(&frame);
        notice->Draw(&g);
        Jorl::Graphics button(g);
        button.Translate(notice->mOkButton->mX, notice->mOkButton->mY);
        notice->mOkButton->Draw(&button);
        for (const Jorl::Rect& r : {Jorl::Rect(351, 275, 320, 85), Jorl::Rect(331, 436, 360, 50)}) {
            int text = 0;
            for (int y = r.mY; y < r.mY + r.mHeight; ++y)
                for (int x = r.mX; x < r.mX + r.mWidth; ++x) {
                    const uint32_t p = PixelAt(frame, x, y);
                    text += ((p >> 16) & 255) > 150 && ((p >> 8) & 255) > 200 && (p & 255) > 200;
                }
            EXPECT_GT(text, 200) << "the notice's words at " << r.mX << "," << r.mY;
        }
        EXPECT_EQ(PixelAt(frame, 100, 700), PixelAt(under, 100, 700)) << "the screen around it";
        if (const char* out = std::getenv("JORL_TEST_TMP")) {
            std::filesystem::create_directories(out);
            ImageLib::Image picture;
            picture.Allocate(1024, 768);
            std::copy(frame.GetPixels(), frame.GetPixels() + 1024 * 768, picture.GetBits());
            ImageLib::WritePNG(std::string(out) + "/player_gone_" + c.newcomer + ".png", picture);
        }

        front.ClickWidget(notice->mOkButton.get());
        front.Updates(1);
        EXPECT_EQ(menu->mGoneDialog, nullptr);
        EXPECT_EQ(front.Manager()->mFocusWidget, front.mController);
        EXPECT_EQ(menu->mState, MENU_SHOWN);
    }
}

// Asking for a new player reads a changed list again: here the list on disk
// gives line 1's number to Dee, so the name asked for is taken after all.
// Once the dialog closes, every line names the player the list held gives
// it, and choosing line 1 chooses the player the line shows.
TEST(ProfileScreensTest, TheLinesFollowAListReadAgainWhileANewPlayerWasAskedFor)
{
    FrontEnd front(StartList::Players, {"Anna", "Bo", "Cy"});
    front.ToMainMenu();
    ProfilesMenu* menu = OpenProfiles(front);
    const std::string save = "<save>\r\n\r\n<episode cur_level=\"L07\" />\r\n\r\n</save>";
    GameTest::WriteFile(front.ListPath(), FrontEndTest::PlayerListXml({"Anna", "Dee", "Cy"}));
    GameTest::WriteFile(front.SavePath(1), save);
    ProfileCreate* dialog = PressNew(front, menu);
    front.Type(L"Dee");
    front.Updates(1);
    front.ClickWidget(dialog->mOkButton.get());
    EXPECT_TRUE(dialog->mVisible) << "Dee is on the list on disk";
    front.ClickWidget(dialog->mCancelButton.get());
    front.Updates(1);
    ASSERT_EQ(menu->mCreateDialog, nullptr);

    const std::vector<std::wstring> listed = {L"Anna", L"Dee", L"Cy"};
    EXPECT_EQ(Names(), listed);
    ASSERT_EQ(menu->mButtons.size(), size_t(ProfilesMenu::FIRST_PLAYER_LINE + 3));
    for (size_t i = 0; i < listed.size(); ++i)
        EXPECT_EQ(menu->mButtons[ProfilesMenu::FIRST_PLAYER_LINE + i]->mLabel, listed[i]);
    front.ClickButton(menu->mButtons[ProfilesMenu::FIRST_PLAYER_LINE + 1]);
    front.ClickButton(menu->mButtons[ProfilesMenu::BUTTON_SELECT]);
    EXPECT_EQ(ProfileManager::GetInstance()->GetCurrentProfileName(), L"Dee");
    EXPECT_EQ(GameTest::ReadFile(front.SavePath(1)), save);
}

// The list without the deleted player is written before its save goes. On
// a full disk the player stays, listed in memory and on disk, with its save
// and backup byte for byte, and is told; with room again, the list is
// written without it and both its files go.
TEST(ProfileScreensTest, APlayerWhoseListCannotBeWrittenIsNotDeleted)
{
    FrontEnd front(StartList::Players, {"Anna", "Bo", "Cy"});
    front.ToMainMenu();
    ProfilesMenu* menu = OpenProfiles(front);
    Controller* controller = front.mController;
    const std::string save = front.SavePath(2), backup = save + ".bak";
    GameTest::WriteFile(backup, "Cy's backup");
    const std::string list = front.ListXml(), saveBytes = GameTest::ReadFile(save);
    auto deleteCy = [&] {
        front.ClickButton(menu->mButtons[ProfilesMenu::FIRST_PLAYER_LINE + 2]);
        front.ClickButton(menu->mButtons[ProfilesMenu::BUTTON_DELETE]);
        ASSERT_NE(menu->mDeleteDialog, nullptr);
        front.ClickWidget(menu->mDeleteDialog->mOkButton.get());
        front.Updates(1);
        EXPECT_EQ(menu->mDeleteDialog, nullptr);
    };

    Jorl::Platform::SetAtomicFileByteLimitForTests(0);
    deleteCy();
    Jorl::Platform::SetAtomicFileByteLimitForTests(-1);
    EXPECT_EQ(Names(), (std::vector<std::wstring>{L"Anna", L"Bo", L"Cy"}));
    EXPECT_EQ(front.ListXml(), list);
    EXPECT_EQ(GameTest::ReadFile(save), saveBytes);
    EXPECT_EQ(GameTest::ReadFile(backup), "Cy's backup");
    // The menu's update took the dialog down; the notice comes at the next.
    front.Updates(1);
    ASSERT_NE(controller->mSaveFailedDialog, nullptr) << "the player is told";
    front.ClickWidget(controller->mSaveFailedDialog->mOkButton.get());
    front.Updates(1);
    ASSERT_EQ(controller->mSaveFailedDialog, nullptr);

    deleteCy();
    EXPECT_EQ(Names(), (std::vector<std::wstring>{L"Anna", L"Bo"}));
    EXPECT_EQ(front.ListXml().find("Cy"), std::string::npos) << front.ListXml();
    EXPECT_FALSE(Jorl::Platform::EntryExists(save));
    EXPECT_FALSE(Jorl::Platform::EntryExists(backup));
    EXPECT_EQ(controller->mSaveFailedDialog, nullptr);
}

TEST(ProfileScreensTest, NinePlayersDisableNewAndOneDisablesDelete)
{
    FrontEnd front;
    front.ToMainMenu();
    ProfilesMenu* menu = front.mController->mProfilesMenu;
    ProfileManager* profiles = ProfileManager::GetInstance();
    struct Case {
        int players;
        int newState;
        int deleteState;
    } const cases[] = {
        {1, ImageButton::STATE_NORMAL, ImageButton::STATE_DISABLED},
        {2, ImageButton::STATE_NORMAL, ImageButton::STATE_NORMAL},
        {8, ImageButton::STATE_NORMAL, ImageButton::STATE_NORMAL},
        {9, ImageButton::STATE_DISABLED, ImageButton::STATE_NORMAL},
    };
    for (const Case& c : cases) {
        while (profiles->GetProfileCount() < c.players)
            profiles->CreateProfile(L"P" + std::to_wstring(profiles->GetProfileCount()));
        menu->RefreshList();
        EXPECT_EQ(menu->mButtons[ProfilesMenu::BUTTON_NEW]->mState, c.newState) << c.players;
        EXPECT_EQ(menu->mButtons[ProfilesMenu::BUTTON_DELETE]->mState, c.deleteState) << c.players;
        EXPECT_EQ(int(menu->mButtons.size()), ProfilesMenu::FIRST_PLAYER_LINE + c.players);
    }
    // The ninth line ends above the fixed buttons.
    const ImageButton* last = menu->mButtons.back();
    EXPECT_LE(int(last->mY) + last->mHeight, 523);
}

// A first run: the new-player dialog comes without cancel; the placeholder
// player of the first-run list gives way to the new one, found by its name
// and number, wherever the list puts the new player.
TEST(ProfileScreensTest, OnAFirstRunTheNewPlayerReplacesThePlaceholderAndTheIntroIsDue)
{
    FrontEnd front(StartList::None);
    ASSERT_TRUE(gAppFirstRun);
    front.ToMainMenu();
    Controller* controller = front.mController;
    ProfilesMenu* menu = controller->mProfilesMenu;
    ProfileCreate* dialog = menu->mCreateDialog;
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->mCancelButton, nullptr);
    EXPECT_EQ(dialog->mOkButton->mX, 460);
    EXPECT_EQ(Names(), (std::vector<std::wstring>{L"Player"}));
    // The lines are hidden behind the dialog on a first run.
    front.ControllerUpdates(51);
    const uint32_t withLines = [&] {
        gAppFirstRun = false;
        const uint32_t hash = FrameHash(front.Frame());
        gAppFirstRun = true;
        return hash;
    }();
    EXPECT_NE(FrameHash(front.Frame()), withLines);

    front.Type(L"Dee");
    front.ClickWidget(dialog->mOkButton.get());
    ASSERT_TRUE(dialog->mAnswerOk);
    // The new player ahead of the placeholder: index 0 is not whom to drop.
    ProfileManager* profiles = ProfileManager::GetInstance();
    std::swap(profiles->mPlayers[0], profiles->mPlayers[1]);
    front.Updates(1);
    EXPECT_FALSE(gAppFirstRun);
    EXPECT_EQ(Names(), (std::vector<std::wstring>{L"Dee"}));
    EXPECT_EQ(profiles->GetCurrentProfileName(), L"Dee");
    const std::string list = front.ListXml();
    EXPECT_EQ(list.find("\"Player\""), std::string::npos) << list;
    EXPECT_NE(list.find("name=\"Dee\" num=\"1\""), std::string::npos) << list;
    EXPECT_FALSE(Jorl::Platform::EntryExists(front.SavePath(0)));
    EXPECT_TRUE(Jorl::Platform::EntryExists(front.SavePath(1)));
    ASSERT_NE(controller->mIntro, nullptr);
    EXPECT_FALSE(controller->mIntro->mWatched);
    EXPECT_EQ(menu->mState, MENU_FADING_OUT);

    // The start button now leads into the intro.
    front.ControllerUpdates(51);
    front.ClickButton(controller->mMainMenu->mButtons[MainMenu::BUTTON_START]);
    front.ControllerUpdates(61);
    EXPECT_TRUE(controller->mIntroWatched || (controller->mIntro && controller->mIntro->mActive));
}

// A first run whose files cannot be written: the placeholder goes on in
// memory, but no player is made whose list cannot be written (the next
// start would not know it). OK leaves the dialog open below the notice of
// the failed write; once the disk has room, OK again makes the player, who
// replaces the placeholder on disk.
TEST(ProfileScreensTest, AFirstRunThatCannotWriteMakesNoPlayerUntilTheListIsWritten)
{
    Jorl::Platform::SetAtomicFileByteLimitForTests(0);
    FrontEnd front(StartList::None);
    front.ToMainMenu();
    Controller* controller = front.mController;
    ProfileCreate* dialog = controller->mProfilesMenu->mCreateDialog;
    ASSERT_NE(dialog, nullptr);
    front.ControllerUpdates(51);
    ASSERT_NE(controller->mSaveFailedDialog, nullptr);
    front.ClickWidget(controller->mSaveFailedDialog->mOkButton.get());
    front.ControllerUpdates(1);
    ASSERT_EQ(controller->mSaveFailedDialog, nullptr);
    front.Type(L"Dee");
    front.ClickWidget(dialog->mOkButton.get());
    front.Updates(1);
    ProfileManager* profiles = ProfileManager::GetInstance();
    EXPECT_TRUE(gAppFirstRun);
    EXPECT_EQ(Names(), (std::vector<std::wstring>{L"Player"}));
    EXPECT_EQ(profiles->GetCurrentProfileName(), L"Player");
    ASSERT_EQ(controller->mProfilesMenu->mCreateDialog, dialog);
    EXPECT_TRUE(dialog->mVisible);
    EXPECT_NE(controller->mSaveFailedDialog, nullptr) << "the player is told";
    EXPECT_FALSE(Jorl::Platform::EntryExists(front.ListPath()));

    Jorl::Platform::SetAtomicFileByteLimitForTests(-1);
    front.ClickWidget(controller->mSaveFailedDialog->mOkButton.get());
    front.Updates(1);
    ASSERT_EQ(controller->mSaveFailedDialog, nullptr);
    EXPECT_EQ(dialog->mNameField->mText, L"Dee");
    front.ClickWidget(dialog->mOkButton.get());
    front.Updates(1);
    EXPECT_FALSE(gAppFirstRun);
    EXPECT_EQ(Names(), (std::vector<std::wstring>{L"Dee"}));
    EXPECT_EQ(profiles->GetCurrentProfileName(), L"Dee");
    EXPECT_EQ(controller->mSaveFailedDialog, nullptr);
    const std::string list = front.ListXml();
    EXPECT_NE(list.find("cur=\"Dee\""), std::string::npos) << list;
    EXPECT_EQ(list.find("\"Player\""), std::string::npos) << list;
    EXPECT_FALSE(Jorl::Platform::EntryExists(front.SavePath(0)));
    EXPECT_NE(GameTest::ReadFile(front.SavePath(1)).find("cur_level=\"L01\""), std::string::npos);
}

TEST(ProfileScreensTest, TheQuitDialogShutsDownOnOkAtTheMenusNextUpdateAndCancelReturnsTheFocus)
{
    FrontEnd front;
    front.ToMainMenu();
    Controller* controller = front.mController;
    MainMenu* menu = controller->mMainMenu;
    front.ClickButton(menu->mButtons[MainMenu::BUTTON_QUIT]);
    ExitDlg* dialog = menu->mExitDialog;
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->mParent, front.Manager());
    EXPECT_FALSE(dialog->mText.empty());
    // The dialog covers the canvas: the menu below gets no click.
    front.ClickButton(menu->mButtons[MainMenu::BUTTON_START]);
    EXPECT_FALSE(menu->mStartFadeRunning);
    front.ClickWidget(dialog->mCancelButton.get());
    EXPECT_FALSE(dialog->mVisible);
    front.Updates(1);
    EXPECT_EQ(menu->mExitDialog, nullptr);
    EXPECT_EQ(front.Manager()->mFocusWidget, controller);
    EXPECT_FALSE(front.mApp->mClosing);

    front.ClickButton(menu->mButtons[MainMenu::BUTTON_QUIT]);
    dialog = menu->mExitDialog;
    ASSERT_NE(dialog, nullptr);
    front.ClickWidget(dialog->mOkButton.get());
    EXPECT_TRUE(dialog->mAnswerOk);
    EXPECT_FALSE(front.mApp->mClosing) << "not before the menu's next update";
    front.Updates(1);
    EXPECT_TRUE(front.mApp->mClosing);
    EXPECT_EQ(menu->mExitDialog, nullptr);
}

} // namespace
