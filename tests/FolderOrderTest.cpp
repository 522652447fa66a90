// The engine's folders and the game's call one way: every include of an
// engine or game header names a folder at or below the including file's
// own, in the build's order of folders (the top CMakeLists.txt,
// engine/README.md, game/README.md). Engine and game headers are told apart
// by their first path piece, so game -> engine is always downward.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace {

namespace fs = std::filesystem;

std::vector<std::string> Words(const char* list)
{
    std::istringstream in(list);
    std::vector<std::string> words;
    for (std::string word; in >> word;)
        words.push_back(word);
    return words;
}

// Includes that reach up on purpose, each of a header-only piece that needs
// no link to the folder above: file (under the root) and the header it names.
using Allowed = std::set<std::pair<std::string, std::string>>;

// Every include of "<root>/<folder>/..." in the root's folders; returns the
// number of files read.
int CheckIncludes(const std::string& root, const std::vector<std::string>& order, const Allowed& allowed)
{
    const std::regex include("^\\s*#\\s*include\\s+\"" + root + "/([A-Za-z0-9_]+)/([^\"]+)\"");
    int files = 0;
    for (size_t level = 0; level < order.size(); ++level) {
        const fs::path folder = fs::path(JORL_SOURCE_DIR) / root / order[level];
        EXPECT_TRUE(fs::is_directory(folder)) << folder;
        if (!fs::is_directory(folder))
            continue;
        for (const auto& entry : fs::recursive_directory_iterator(folder)) {
            const std::string ext = entry.path().extension().string();
            if (!entry.is_regular_file() || (ext != ".h" && ext != ".cpp"))
                continue;
            ++files;
            const std::string file =
                fs::relative(entry.path(), fs::path(JORL_SOURCE_DIR) / root).generic_string();
            std::ifstream in(entry.path());
            std::string line;
            for (int number = 1; std::getline(in, line); ++number) {
                std::smatch match;
                if (!std::regex_search(line, match, include))
                    continue;
                const auto target = std::find(order.begin(), order.end(), match[1].str());
                EXPECT_NE(target, order.end()) << entry.path() << ":" << number << " names no " << root << " folder";
                const std::string header = match[1].str() + "/" + match[2].str();
                if (allowed.count({file, header}))
                    continue;
                EXPECT_LE(size_t(target - order.begin()), level)
                    << entry.path() << ":" << number << " calls up into " << root << "/" << match[1].str();
            }
        }
    }
    return files;
}

TEST(FolderOrderTest, EveryEngineIncludeGoesDownward)
{
    const std::vector<std::string> order = Words(JORL_ENGINE_DIRS);
    ASSERT_GE(order.size(), 2u);
    const Allowed allowed = {
        // The drawing context holds fonts through the abstract font alone.
        {"image/GraphicsText.cpp", "font/Font.h"},
        // The adapter's identity is a hash of its name, one written once.
        {"platform/video/Adapter.cpp", "util/Fnv1a.h"},
    };
    EXPECT_GT(CheckIncludes("engine", order, allowed), 100);
}

TEST(FolderOrderTest, EveryGameIncludeGoesDownward)
{
    const std::vector<std::string> order = Words(JORL_GAME_DIRS);
    ASSERT_GE(order.size(), 2u);
    EXPECT_GT(CheckIncludes("game", order, {}), 50);
}

} // namespace
