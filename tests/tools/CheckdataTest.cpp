// checkdata over the sample game's built data: it passes as built, and each
// kind of fault it stands guard against, planted in a copy, fails it with a
// message that names the fault.
#include "engine/image/ImageLib.h"
#include "tests/engine/pak/TestFiles.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>

namespace {

namespace fs = std::filesystem;

// Outcome of one checkdata run: the exit code (or -1 if the pipe could not be opened or the
// process did not exit normally) and everything it printed, standard error included.
struct CheckRun {
    int code;
    std::string output;
};

// Runs the tool through the shell with the data folder, the asset table and the puzzle sounds as
// arguments; the table defaults to the built one, and PuzzleTable swaps in a copy.
CheckRun RunCheckdata(const std::string& folder, const std::string& table = JORL_ASSET_TABLE)
{
    // "2>&1" folds standard error into the pipe, so fault messages written there still reach
    // output and the tests' find calls.
    const std::string command =
        std::string(CHECKDATA_PATH) + " " + folder + " " + table + " " + JORL_PUZZLE_SOUNDS + " 2>&1";
    // Starts at -1 with empty output, which is what a failed popen returns.
    CheckRun run{-1, {}};
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe)
        return run;
    char buffer[4096];
    // Reads in 4096-byte chunks until fread yields 0 and appends exactly n bytes each time, so a
    // short last chunk adds no stale buffer bytes.
    for (size_t n; (n = fread(buffer, 1, sizeof buffer, pipe)) > 0;)
        run.output.append(buffer, n);
    // pclose waits for the tool and gives its wait status, not the exit code itself.
    const int status = pclose(pipe);
    // A normal exit gives its code (the tests expect 0 for passing data, 1 for a found fault, 2
    // for a bad call); a death by signal gives -1.
    run.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return run;
}

// The built game's data as a tree of folders whose files are links to the
// build's: a fault is planted by putting a file of the test's own in a
// link's place (Own), never by writing through a link.
class CheckdataTest : public ::testing::Test {
protected:
    // Rebuilds the built data tree under the temporary folder: every folder is made anew and every
    // other entry becomes a symlink to the built file.
    void SetUp() override
    {
        const fs::path built = std::string(JORL_GAME_DIR) + "/data";
        fs::create_directories(mFolder / "data");
        for (const auto& entry : fs::recursive_directory_iterator(built)) {
            // The entry's path relative to the built data decides its place in the copy, e.g.
            // <built>/L01/gate.png becomes <folder>/data/L01/gate.png.
            const fs::path to = fs::path(mFolder / "data") / entry.path().lexically_relative(built);
            if (entry.is_directory())
                fs::create_directories(to);
            else
                fs::create_symlink(entry.path(), to);
        }
    }
    // A name relative to the copy's data folder, e.g. "locbase.xml" gives
    // <folder>/data/locbase.xml.
    std::string Data(const std::string& name) { return mFolder / "data/" + name; }
    // The path of a file of the test's own, the link in its place gone.
    std::string Own(const std::string& name)
    {
        // Removing the link first means the write that follows makes a new file, leaving the
        // build's file untouched; removing a path that does not exist just returns false.
        fs::remove(Data(name));
        // Makes the parent folder, so names in folders the build lacks (such as L99/mg_test) can
        // still be planted.
        fs::create_directories(fs::path(Data(name)).parent_path());
        return Data(name);
    }
    void Write(const std::string& name, const std::string& text) { JorlTest::WriteFile(Own(name), text); }
    // Writes a width x height picture of one ARGB colour in place of the link; a failed ASSERT
    // here leaves only this helper, not the whole test.
    void WritePicture(const std::string& name, int width, int height, uint32_t argb)
    {
        ImageLib::Image image;
        ASSERT_TRUE(image.Allocate(width, height));
        std::fill(image.GetBits(), image.GetBits() + width * height, argb);
        ASSERT_TRUE(ImageLib::WritePNG(Own(name), image));
    }
    // The asset table in a folder of the test's own, with a puzzle's table
    // beside it holding the rows.
    void PuzzleTable(const std::string& rows)
    {
        // The tables go under tables/ in the temporary folder, with the puzzle table in a puzzles
        // folder beside the asset table.
        fs::create_directories(mFolder / "tables/puzzles");
        // Overwriting is needed because the planted-fault loop keeps the tables folder between
        // cases and removes only data.
        fs::copy_file(JORL_ASSET_TABLE, mFolder / "tables/assets.tsv", fs::copy_options::overwrite_existing);
        JorlTest::WriteFile(mFolder / "tables/puzzles/MGTest.tsv", rows);
        // Points the next RunCheckdata at the copied table rather than the built one.
        mTable = mFolder / "tables/assets.tsv";
    }
    void Replace(const std::string& name, const std::string& from, const std::string& to)
    {
        // Reading through the link is harmless; only writing goes to a file of the test's own.
        std::string text = JorlTest::ReadFile(Data(name));
        // Only the first occurrence of from is replaced.
        const size_t at = text.find(from);
        // If the text is not there the case cannot plant its fault, so this fails with the text
        // sought and skips the write.
        ASSERT_NE(at, std::string::npos) << from;
        text.replace(at, from.size(), to);
        Write(name, text);
    }

    // Holds data/, tables/ and the contact sheet checkdata writes beside the data.
    JorlTest::TempFolder mFolder;
    std::string mTable = JORL_ASSET_TABLE;
};

TEST_F(CheckdataTest, TheBuiltDataPasses)
{
    // Runs on the built game folder itself, not the linked copy.
    const CheckRun run = RunCheckdata(std::string(JORL_GAME_DIR));
    EXPECT_EQ(run.code, 0) << run.output;
    // A passing run still reports on the budget.
    EXPECT_NE(run.output.find("budget"), std::string::npos) << run.output;
}

// The contact sheet lays every item and every hidden object beside its
// name: a scene's new hidden object adds a picture to it, and the item's
// icon shows on it as drawn.
TEST_F(CheckdataTest, TheContactSheetShowsEveryItemAndHiddenObject)
{
    // One more hidden object, in a scene of its own.
    Write("H.xml", "<level><object name=\"jar\"><state name=\"Idle\" img=\"data/L01/book\">"
                   "<on_down><find_clue clue=\"jar\"/></on_down></state></object></level>");
    const CheckRun run = RunCheckdata(mFolder.Path());
    ASSERT_EQ(run.code, 0) << run.output;
    // The counts are those of the built data with the planted jar added as one more hidden object.
    EXPECT_NE(run.output.find("36 items and 44 hidden objects"), std::string::npos) << run.output;

    // The tool writes the sheet in the folder it was given, beside data.
    const auto sheet = ImageLib::ReadPNG(mFolder / "contact-sheet.png");
    ASSERT_TRUE(sheet);
    EXPECT_EQ(sheet->GetWidth(), 1200);
    // The first item's icon in the middle of its cell's picture place (200
    // wide, 124 high, under the heading's 34 rows), as drawn.
    const auto hammer = ImageLib::ReadPNG(Data("inventory/l01_st_hammer_icon.png"));
    ASSERT_TRUE(hammer);
    // Only fully opaque icon pixels are compared, since partly clear ones blend with the sheet's
    // ground.
    int same = 0, opaque = 0;
    for (int y = 0; y < 71; ++y)
        for (int x = 0; x < 71; ++x) {
            const uint32_t icon = hammer->GetBits()[y * 71 + x];
            if ((icon >> 24) != 0xFF)
                continue;
            ++opaque;
            // The 71x71 icon is centred in the 200x124 place: (124-71)/2 rounds to 26 rows below
            // the 34-row heading, and (200-71)/2 rounds to column 64; rows of the sheet are 1200
            // pixels apart.
            same += sheet->GetBits()[(34 + 26 + y) * 1200 + 64 + x] == icon;
        }
    // Requiring over 200 opaque pixels keeps the equality below from holding on an icon that is
    // nearly all clear.
    EXPECT_GT(opaque, 200);
    EXPECT_EQ(same, opaque);
}

TEST_F(CheckdataTest, EachPlantedFaultFailsTheCheck)
{
    // One planted fault: a label for the trace, the action that plants it in the fresh copy, and
    // text the tool's output must contain.
    struct Case {
        const char* fault;
        std::function<void()> plant;
        const char* message;
    } cases[] = {
        {"a scene's picture is missing",
         [&] {
             // In whichever form mkdata chose for it.
             for (const char* file : {"L01/gate.png", "L01/gate.jpg", "L01/_gate.png"})
                 fs::remove(Data(file));
         },
         "missing picture data/L01/gate"},
        {"a picture the code names is missing", [&] { fs::remove(Data("menu/start_btn_n.png")); },
         "missing picture data/menu/start_btn_n"},
        {"a text key is missing", [&] { Replace("locbase.xml", "key=\"L01_IDEA_GATE\"", "key=\"L01_IDEA_GAT\""); },
         "no text for the key L01_IDEA_GATE"},
        {"a counted clue lacks a piece's key",
         [&] {
             // A clue counted as 2 needs one text key per piece, _01 and _02.
             Write("C.xml", "<level><clues><clue name=\"c\" text=\"L01_IDEA_SIGN\" count=\"2\"/></clues></level>");
             // Renaming the base key to _01 leaves the _01 key present and _02 absent, so the
             // message names _02.
             Replace("locbase.xml", "key=\"L01_IDEA_SIGN\"", "key=\"L01_IDEA_SIGN_01\"");
         },
         "no text for the key L01_IDEA_SIGN_02"},
        {"the text table has a declaration",
         [&] { Replace("locbase.xml", "<Root>", "<?xml version=\"1.0\"?><Root>"); }, "does not begin with <Root>"},
        {"an alpha file of the wrong size", [&] { WritePicture("menu/_main_menu_back.png", 10, 10, 0xFFFFFFFF); },
         "an alpha file of 10x10 for a picture of 1024x768"},
        {"an alpha file without its picture", [&] { WritePicture("menu/_nothing.png", 4, 4, 0xFFFFFFFF); },
         "an alpha file without its picture"},
        {"a mask without an opaque pixel", [&] { WritePicture("L32/ghost.png", 8, 8, 0x00FFFFFF); },
         "data/L32/ghost: a mask without an opaque pixel"},
        {"white_rect of another size", [&] { WritePicture("white_rect.png", 64, 64, 0xFFFFFFFF); },
         "data/white_rect: 64x64, not 100x100"},
        {"a cel strip that does not divide", [&] { WritePicture("menu/drop_fly.png", 50, 10, 0xFFFFFFFF); },
         "does not divide into 7 x 1 cels"},
        {"a sound file is missing", [&] { fs::remove(Data("sound/ui/zoom_in.wav")); },
         "no sound file data/sound/ui/zoom_in.{wav,ogg,au} for zoom_in"},
        {"a random sound lacks its first file",
         [&] { Replace("sound/sounds.xml", "<sounds>", "<sounds><s name=\"rnd\" path=\"ui/click\" is_rnd=\"true\"/>"); },
         "no sound file data/sound/ui/click_01"},
        {"a volume that is not a number",
         [&] { Replace("sound/sounds.xml", "vol=\"80\"", "vol=\"0.8\""); }, "vol is not a whole number"},
        {"a preloaded sound has no entry",
         [&] { Replace("sound/sounds.xml", "name=\"hint_fx\"", "name=\"hint_fx_\""); }, "no entry hint_fx"},
        {"an ambient timetable with a declaration",
         [&] { Write("sound/amb_L01.xml", "<?xml version=\"1.0\"?><loop length=\"1000\"/>"); },
         "amb_L01.xml: does not begin with <loop"},
        {"a music file is missing", [&] { fs::remove(Data("music/track_cemetery.ogg")); },
         "data/music/track_cemetery.ogg: missing music file"},
        {"the survey file exists", [&] { Write("srv.xml", "<survey/>"); }, "srv.xml: must not exist"},
        {"a scene opens an unknown mini-game",
         [&] { Write("M.xml", "<level><open_minigame name=\"L99_Nothing\"/></level>"); },
         "unknown mini-game \"L99_Nothing\""},
        {"a won puzzle's opener is left on",
         [&] { Replace("L04.xml", "<toggle_object_state object=\"camera\" state=\"Used\"/>", ""); },
         "the win block \"L04_CameraDone\" does not switch the opener \"camera\" off"},
        {"a win block unloads its puzzle",
         [&] {
             // The unload is put just after the toggle, inside the win block.
             Replace("L11.xml", "<toggle_object_state object=\"toy_train\" state=\"Done\"/>",
                     "<toggle_object_state object=\"toy_train\" state=\"Done\"/><unload_minigame name=\"L34_Train\"/>");
         },
         "the win block \"L11_TrainWon\" unloads its own puzzle \"L34_Train\""},
        {"a scene plays a sound the table lacks",
         [&] { Replace("L03.xml", "name=\"L03_owl_hoot\"", "name=\"L03_owl_howl\""); },
         "no entry L03_owl_howl in the sound table"},
        {"a scene file outside ASCII", [&] { Write("U.xml", "<level>\xC3\xA9</level>"); },
         "data/U.xml: a byte outside ASCII"},
        {"a landed puzzle's picture is missing",
         [&] { PuzzleTable("data/L99/mg_test/back\t64x64\trect #808080\t1\t\n"); },
         "missing picture data/L99/mg_test/back"},
        {"a puzzle's grid of cels does not divide",
         [&] {
             // The table row asks for a grid of 5 x 7 cels.
             PuzzleTable("data/L99/mg_test/grid\t10x10\trect #808080\t5x7\t\n");
             // 70 divides into 7 rows of 10, but 52 does not divide into 5 columns, which is the
             // fault.
             WritePicture("L99/mg_test/grid.png", 52, 70, 0xFFFFFFFF);
         },
         "data/L99/mg_test/grid: does not divide into 5 x 7 cels"},
        {"a numbered series lacks a member",
         [&] {
             // The series stands for eye_1, eye_2 and eye_3; only the first two are written.
             PuzzleTable("data/L99/mg_test/eye_{1..3}\t8x8\tellipse #808080\t1\t\n");
             WritePicture("L99/mg_test/eye_1.png", 8, 8, 0xFFFFFFFF);
             WritePicture("L99/mg_test/eye_2.png", 8, 8, 0xFFFFFFFF);
         },
         "missing picture data/L99/mg_test/eye_3"},
        {"a puzzle's sound has no entry",
         [&] { Replace("sound/sounds.xml", "name=\"MGGorgon_Click\"", "name=\"MGGorgon_Clik\""); },
         "no entry MGGorgon_Click for a puzzle"},
        {"a puzzle's help text is missing",
         [&] { Replace("locbase.xml", "key=\"MG_DICE_HELP_TEXT\"", "key=\"MG_DICE_HELP\""); },
         "no text for the key MG_DICE_HELP_TEXT"},
        {"two items alike but for a shade",
         [&] {
             // The coin a little warmer, as the die's picture.
             auto coin = ImageLib::ReadPNG(Data("inventory/coin_25cents_icon.png"));
             ASSERT_TRUE(coin);
             for (int i = 0; i < coin->GetWidth() * coin->GetHeight(); ++i) {
                 uint32_t& p = coin->GetBits()[i];
                 // Clearing bits 16 to 23 and adding back the red channel plus 10, capped at 255,
                 // leaves alpha, green and blue as they were, e.g. red 0xF8 becomes 0xFF.
                 p = (p & 0xFF00FFFFu) | (std::min(255u, ((p >> 16) & 0xFF) + 10) << 16);
             }
             // The shifted coin is written over the die's icon, so the two icons differ only by
             // that shade.
             ASSERT_TRUE(ImageLib::WritePNG(Own("inventory/l10_dice_icon.png"), *coin));
         },
         "data/inventory/coin_25cents_icon: looks like data/inventory/l10_dice_icon"},
        // Lines too long for where they show: the top line does not wrap,
        // the bottom bar and the found-item window's box run out of rows,
        // the clue list's labels stand side by side, a puzzle's help grows
        // towards its close hint.
        {"a scene's idea wider than the screen",
         [&] {
             Replace("locbase.xml", "The old town gate.",
                     "The old town gate, with its iron studs, its worn steps and its lantern long gone out.");
         },
         "L01_IDEA_GATE is "},
        {"a puzzle's caption wider than the screen",
         [&] {
             Replace("locbase.xml", "One die is missing from the plate.",
                     "One die is missing from the plate, and the game laid out on the old table cannot go on "
                     "until all six dice are back.");
         },
         "the program: MG_DICE_DIE_NEEDED is "},
        {"a narrative text longer than the bottom bar",
         [&] {
             // Five 60-letter words, each too long to share a row, need more rows than the bar
             // holds.
             Replace("locbase.xml", "key=\"L01_TEXT_MIST\">",
                     "key=\"L01_TEXT_MIST\">" + std::string(60, 'x') + " " + std::string(60, 'x') + " " +
                         std::string(60, 'x') + " " + std::string(60, 'x') + " " + std::string(60, 'x') + " ");
         },
         "L01_TEXT_MIST runs "},
        {"a found item's caption longer than its box",
         [&] {
             // Twelve copies of the caption overflow the found-item window's box.
             std::string words;
             for (int i = 0; i < 12; ++i)
                 words += "It could break something loose. ";
             Replace("locbase.xml", "It could break something loose.", words);
         },
         "L01_ST_FOUND_HAMMER runs "},
        // A fourth line is one too many.
        {"a puzzle's help running into its close hint",
         [&] {
             Replace("locbase.xml", "each green die where its red twin began.",
                     "each green die where its red twin began. A die never jumps over another, and never "
                     "leaves the board.");
         },
         "MG_DICE_HELP_TEXT is 64 pixels high in the puzzle's help box"},
        // A counted clue's label changes as its pieces are found: the
        // widest of them runs into its neighbour in the row.
        {"a clue's label running into the one beside it",
         [&] { Replace("locbase.xml", ">Second coin<", ">Second coin from the purse<"); },
         "L01_ST_CLUE_COIN_02 ("},
        {"a hidden object clear in its middle", [&] { WritePicture("L01_ST/watch.png", 44, 44, 0x00000000); },
         "data/L01_ST/watch: clear in its middle, where a press on Pocket watch misses it"},
    };
    // Each case starts from a fresh linked copy, so a fault planted by one case cannot leak into
    // the next.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fault);
        TearDown();
        // Only data is removed; tables/ stays, and the table reset below keeps a stale copied
        // table from being read.
        fs::remove_all(mFolder / "data");
        SetUp();
        // PuzzleTable points mTable at a copy, so every case begins with the built table again.
        mTable = JORL_ASSET_TABLE;
        c.plant();
        const CheckRun run = RunCheckdata(mFolder.Path(), mTable);
        // Exit code 1 means the tool found a fault in the data, as opposed to 2 for a bad call.
        EXPECT_EQ(run.code, 1) << run.output;
        EXPECT_NE(run.output.find(c.message), std::string::npos) << run.output;
    }
}

TEST_F(CheckdataTest, ABadCallIsRefused)
{
    // A folder that does not exist is a bad call, answered with code 2 rather than the fault code
    // 1.
    EXPECT_EQ(RunCheckdata(mFolder / "nowhere").code, 2);
}

} // namespace
