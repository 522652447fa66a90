/*
 * Maps scene names to the names of the sounds they use. Given a scene, each of its sounds goes to
 * SoundBank::UnloadSound, which releases only loaded entries and returns their ids for reuse.
 */
#include "game/audio/SceneSounds.h"

#include "game/audio/SoundBank.h"

#include <initializer_list>

namespace {

// One table row: the scene's exact name and the bank entry names of its sounds.
struct SceneRow {
    const wchar_t* scene;
    std::initializer_list<const wchar_t*> sounds;
};

// Sound names must match the name attributes of the bank's sound table. A name the table lacks
// releases nothing, though UnloadSound still lists it in mUnloadRecord when that is set.
const SceneRow kRows[] = {
    {L"L02_S01", {L"L02S01_Scissors", L"L02S01_Bow", L"L02S01_Leaf", L"L02S01_Vase", L"L02S01_Crane",
                  L"L02S01_Pistol", L"L02S01_Box", L"L02S01_Chain", L"L02S01_Book", L"L02S01_FootstepsBack"}},
    {L"L05_S01", {L"L05_S01_Sandwich", L"L05_S01_Lighter", L"L05_S01_Cigar", L"L05_S01_MailBox", L"L05_S01_RumBox",
                  L"L05_S01_Footsteps"}},
    {L"L05_S02", {L"L05_S02_Horn", L"L05_S02_Bat", L"L05_S02_Treasure", L"L05_S02_Chest", L"L05_S02_Honey",
                  L"L05_S02_Log", L"L05_S02_Footsteps"}},
    {L"L09_S01", {L"L09S01_Casket", L"L09S01_MoneyBox", L"L09S01_Cork", L"L09S01_Shell", L"L09S01_Letter"}},
    {L"L10_S01", {L"L10_S01_Razor", L"L10_S01_Moth", L"L10_S01_Butterfly", L"L10_S01_Leaf"}},
    {L"L07_S01", {L"L07_S01_fireburn", L"L07_S01_dustremove", L"L07_S01_ghostappear", L"L07_S01_frog",
                  L"L07_S01_movehatch", L"L07_S01_pumkincut", L"L07_S01_canopen"}},
    {L"L13_S01", {L"L13_S01_forcemeat", L"L13_S01_pickleclick", L"L13_S01_soupout", L"L13_S01_duckopen",
                  L"L13_S01_flyappear"}},
    {L"L14_S01", {L"L14_S01_coffegrain", L"L14_S01_sock", L"L14_S01_fishingrod", L"L14_S01_jackappear",
                  L"L14_S01_bingo", L"L14_S01_cage"}},
    {L"L14_S02", {L"L14_S02_corset", L"L14_S02_wand", L"L14_S02_cuckoo", L"L14_S02_ventilation",
                  L"L14_S02_cakeopen"}},
    {L"L15_S01", {L"L15_S01_WingAttach", L"L15_S01_CandleIgnite", L"L15_S01_VesmiaShower", L"L15_S01_HeelAttach",
                  L"L15_S01_WheelAttach"}},
    {L"L18_S01", {L"L18_S01_cutcage", L"L18_S01_breadmancut", L"L18_S01_pastryput", L"L18_S01_ropeattach",
                  L"L18_S01_noseattach", L"L18_S01_moondraw"}},
    {L"L20_S01", {L"L20_S01_bowattach", L"L20_S01_bluebrush", L"L20_S01_paintattach", L"L20_S01_bagcut",
                  L"L20_S01_lemonappear"}},
    {L"L28CS", {L"L28CS_Manometer", L"L28CS_Kerosine", L"L28CS_Lever", L"L28CS_Start"}},
    {L"L25_S01", {L"L25_S01_handleattach", L"L25_S01_safeopen", L"L25_S01_foammake", L"L25_S01_pencil",
                  L"L25_S01_mummymake"}},
    {L"L36_S01", {L"L36_S01_iron", L"L36_S01_fanattach", L"L36_S01_tailattach"}},
};

} // namespace

// The linear search stops at the first row whose scene equals the name, so a later row for the
// same scene would never be used.
void UnloadSceneSounds(const std::wstring& sceneName)
{
    for (const SceneRow& row : kRows) {
        if (sceneName != row.scene)
            continue;
        // A sound not loaded at this point is skipped by UnloadSound, so deleting a scene twice
        // releases nothing the second time.
        for (const wchar_t* sound : row.sounds)
            SoundBank::GetInstance()->UnloadSound(sound);
        return;
    }
}
