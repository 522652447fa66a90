#include "game/ui/ProfileCreate.h"

#include "engine/font/ImageFont.h"
#include "engine/image/Graphics.h"
#include "engine/widget/ButtonWidget.h"
#include "engine/widget/EditWidget.h"
#include "engine/widget/WidgetManager.h"
#include "game/app/AppFlags.h"
#include "game/app/Fonts.h"
#include "game/app/TextTable.h"
#include "game/profile/ProfileManager.h"

namespace {

bool IsHighSurrogate(uint32_t c) { return c >= 0xD800 && c <= 0xDBFF; }
bool IsLowSurrogate(uint32_t c) { return c >= 0xDC00 && c <= 0xDFFF; }

} // namespace

// A first run has no cancel: OK moves to the middle.
ProfileCreate::ProfileCreate() : GameDialog("data/menu/profiles/profile_create", !gAppFirstRun, gAppFirstRun ? 460 : 539)
{
    mNameField = std::make_unique<Jorl::EditWidget>(NAME_FIELD, this);
    if (gMediumFont)
        mNameField->SetFont(gMediumFont, nullptr);
    mNameField->Resize(361, 300, 300, 46);
    static const int kColors[5][4] = {
        {0, 0, 0, 0}, {0, 0, 0, 0}, {203, 247, 255, 255}, {203, 247, 255, 255}, {10, 44, 69, 255}};
    mNameField->SetColors(kColors, 5);
    mNameField->mMaxCharacters = kMaxNameLength;
    if (gTextTable)
        mDuplicateText = GetText(L"MENU_PROFILES_DUPLICATE");
}

ProfileCreate::~ProfileCreate()
{
    RemoveAllWidgets(false, true);
    mNameField.reset();
}

void ProfileCreate::AddedToManager(Jorl::WidgetManager* manager)
{
    GameDialog::AddedToManager(manager);
    AddWidget(mNameField.get());
    SendToBack(mNameField.get());
    manager->SetFocus(mNameField.get());
}

void ProfileCreate::RemovedFromManager(Jorl::WidgetManager* manager)
{
    RemoveWidget(mNameField.get());
    GameDialog::RemovedFromManager(manager);
}

void ProfileCreate::Update()
{
    Jorl::Widget::Update();
    if (!mNameField)
        return;
    ProfileManager* profiles = ProfileManager::GetInstance();
    if (mCheckedCount != profiles->GetProfileCount() || mCheckedName != mNameField->mText) {
        mCheckedName = mNameField->mText;
        mCheckedCount = profiles->GetProfileCount();
        mCheckedTaken = profiles->ProfileExists(mCheckedName);
    }
    const bool taken = mCheckedTaken;
    if (mOkButton->mDisabled != taken) {
        mOkButton->mDisabled = taken;
        // The button's look and the note above the field change.
        MarkDirty();
    }
}

void ProfileCreate::Draw(Jorl::Graphics* g)
{
    if (mDialogImage)
        g->DrawImage(mDialogImage, 301, 231);
    if (!mOkButton->mDisabled || !gMediumFont)
        return;
    Jorl::Font* previous = g->GetFont();
    g->SetFont(gMediumFont);
    g->SetColor(Jorl::Color(203, 247, 255, 255));
    g->WriteString(mDuplicateText, 301, 285, 420, 0);
    g->SetFont(previous);
}

void ProfileCreate::GotFocus() { Jorl::Widget::GotFocus(); }

void ProfileCreate::TextEntered(int, const std::wstring&)
{
    // Also with OK disabled: a taken name then closes without a new player.
    if (mOkButton->mVisible)
        ButtonClicked(BUTTON_OK);
}

bool ProfileCreate::IsNameCharacter(uint16_t c)
{
    // Space and ASCII punctuation.
    if ((c >= 0x20 && c <= 0x2F) || (c >= 0x3A && c <= 0x40) || (c >= 0x5B && c <= 0x60) ||
        (c >= 0x7B && c <= 0x7E))
        return false;
    // Control characters: a name is written into the player list and shown.
    if (c < 0x20 || (c >= 0x7F && c <= 0x9F))
        return false;
    // A name is shown in each of the game's fonts: a letter one of them
    // lacks would be left out of the picture.
    for (Jorl::ImageFont* font : {gSmallFont, gMediumFont, gDiaryFont})
        if (font && !font->HasCharacter(wchar_t(c)))
            return false;
    return true;
}

bool ProfileCreate::AllowChar(int, uint16_t c)
{
    // A surrogate half is let in only as part of a pair; a high half left
    // without its low one is caught by AllowText.
    const bool pending = mHighSurrogatePending;
    mHighSurrogatePending = false;
    // The game's fonts hold no character beyond the first 65536.
    if ((IsHighSurrogate(c) || IsLowSurrogate(c)) && (gSmallFont || gMediumFont || gDiaryFont))
        return false;
    if (IsHighSurrogate(c)) {
        mHighSurrogatePending = true;
        return true;
    }
    if (IsLowSurrogate(c))
        return pending;
    return IsNameCharacter(c);
}

bool ProfileCreate::AllowText(int, const std::wstring& text)
{
    mHighSurrogatePending = false;
    // An edit, a cut or the length limit may leave half a pair behind.
    for (size_t i = 0; i < text.size(); ++i) {
        const uint32_t c = uint32_t(text[i]);
        if (IsHighSurrogate(c)) {
            if (i + 1 >= text.size() || !IsLowSurrogate(uint32_t(text[i + 1])))
                return false;
            ++i;
        } else if (IsLowSurrogate(c)) {
            return false;
        }
    }
    return true;
}

void ProfileCreate::ButtonClicked(int id)
{
    if (id == BUTTON_OK) {
        if (!mNameField || mNameField->mText.empty())
            return;
        const std::wstring name = mNameField->mText;
        ProfileManager* profiles = ProfileManager::GetInstance();
        mAnswerOk = !profiles->ProfileExists(name);
        // A player whose list could not be written is not made: the dialog
        // stays, under the notice that tells why, for another try.
        if (mAnswerOk && !profiles->AddPlayer(name)) {
            mAnswerOk = false;
            return;
        }
    } else if (id == BUTTON_CANCEL) {
        mAnswerOk = false;
    } else {
        return;
    }
    Close();
}
