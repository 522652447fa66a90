/*
 * Scans the start tags of every scene file for `open_minigame` and `unload_minigame` commands and
 * reports, at their file and line, any whose `name` attribute matches no key among the game's
 * mini-game kinds.
 */
#include "tools/checkdata/MiniGameCheck.h"

#include "engine/util/StringUtil.h"
#include "engine/xml/XMLParser.h"
#include "game/minigames/CreateMiniGame.h"

#include <algorithm>
#include <vector>

namespace CheckData {

void CheckMiniGames(const DataFolder& data, Report& report)
{
    for (const std::string& file : data.mXMLFiles)
        ForEachStartTag(data, file, report, [&](const Jorl::XMLToken& token, int line) {
            if (token.mValue != L"open_minigame" && token.mValue != L"unload_minigame")
                return;
            // Any key the factory does not know opens the placeholder
            // panel, which no player should meet.
            const std::string name = Attribute(token, L"name");
            const std::vector<MiniGameKind>& kinds = MiniGameKinds();
            // The name is widened before it is compared, because the kinds hold wide keys; the
            // kinds are searched from first to last for each command.
            if (std::none_of(kinds.begin(), kinds.end(),
                             [&](const MiniGameKind& kind) { return Jorl::StringToWString(name) == kind.key; }))
                report.Fault(file + ":" + std::to_string(line), "unknown mini-game \"" + name + "\"");
        });
}

} // namespace CheckData
