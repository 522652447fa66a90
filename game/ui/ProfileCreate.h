#pragma once
// The new-player dialog: a name field over the dialog picture, OK and (but
// on a first run) cancel. OK or Enter creates the player and makes it
// current; a name already taken disables OK and shows why, and Enter then
// closes the dialog without creating anybody. A player whose list cannot be
// written is not created: the dialog stays open below the notice of it.
//
// Names refuse space, ASCII punctuation and control characters, and an
// unpaired half of a surrogate pair; every other character is kept.
#include "engine/widget/EditListener.h"
#include "game/ui/GameDialog.h"

#include <memory>
#include <string>

namespace Jorl {
class EditWidget;
}

// No cancel button on a first run: a player must be made.
class ProfileCreate : public GameDialog, public Jorl::EditListener {
public:
    static constexpr int NAME_FIELD = 0;
    static constexpr int kMaxNameLength = 12;

    std::unique_ptr<Jorl::EditWidget> mNameField;
    std::wstring mDuplicateText;

    ProfileCreate();
    ~ProfileCreate() override;

    void AddedToManager(Jorl::WidgetManager* manager) override;
    void RemovedFromManager(Jorl::WidgetManager* manager) override;
    // OK is disabled exactly while the typed name is taken.
    void Update() override;
    void Draw(Jorl::Graphics* g) override;
    void GotFocus() override;

    void TextEntered(int id, const std::wstring& text) override;
    bool AllowChar(int id, uint16_t character) override;
    bool AllowText(int id, const std::wstring& text) override;
    void ButtonClicked(int id) override;

    // The name rule alone, for one UTF-16 unit.
    static bool IsNameCharacter(uint16_t character);

private:
    // The last unit let in was the first half of a surrogate pair.
    bool mHighSurrogatePending = false;
    // The name last looked for among the players, with the number of
    // players then: the list is searched again only when either changes,
    // not at every update.
    std::wstring mCheckedName;
    int mCheckedCount = -1;
    bool mCheckedTaken = false;
};
