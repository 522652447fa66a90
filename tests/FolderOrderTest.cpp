// The game's folders call one way: every include of a game header names a
// folder at or below the including file's own, in the build's order of
// folders (game/README.md).
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

std::vector<std::string> FolderOrder()
{
    std::istringstream in(JORL_GAME_DIRS);
    std::vector<std::string> order;
    for (std::string folder; in >> folder;)
        order.push_back(folder);
    return order;
}

TEST(FolderOrderTest, EveryGameIncludeGoesDownward)
{
    const std::vector<std::string> order = FolderOrder();
    ASSERT_GE(order.size(), 2u);
    const std::regex include(R"(^\s*#\s*include\s+"game/([A-Za-z0-9_]+)/)");
    int files = 0;
    for (size_t level = 0; level < order.size(); ++level) {
        const fs::path folder = fs::path(JORL_SOURCE_DIR) / "game" / order[level];
        ASSERT_TRUE(fs::is_directory(folder)) << folder;
        for (const auto& entry : fs::recursive_directory_iterator(folder)) {
            const std::string ext = entry.path().extension().string();
            if (!entry.is_regular_file() || (ext != ".h" && ext != ".cpp"))
                continue;
            ++files;
            std::ifstream file(entry.path());
            std::string line;
            for (int number = 1; std::getline(file, line); ++number) {
                std::smatch match;
                if (!std::regex_search(line, match, include))
                    continue;
                const auto target = std::find(order.begin(), order.end(), match[1].str());
                EXPECT_NE(target, order.end()) << entry.path() << ":" << number << " names no game folder";
                EXPECT_LE(size_t(target - order.begin()), level)
                    << entry.path() << ":" << number << " calls up into game/" << match[1].str();
            }
        }
    }
    EXPECT_GT(files, 50);
}

} // namespace
