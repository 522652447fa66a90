// What the data tools write is read by every user of the machine the game
// is installed on, whoever built it and whatever their umask: files 0644,
// the folders the tools make 0755.
#include "engine/platform/files/FileSystem.h"
#include "tests/engine/platform/TempFolder.h"
#include "tests/tools/RunTool.h"
#include "tools/mkaudio/SampleGameAudio.h"
#include "tools/mkfont/FontBuilder.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <functional>
#include <string>

namespace {

using Jorl::Platform::Testing::ScopedUmask;
using Jorl::Platform::Testing::TempFolder;
using Jorl::Platform::Testing::WriteWholeFile;

// lstat reports a link's own mode rather than its target's, and the mask keeps the permission bits
// with setuid, setgid and sticky. A path that cannot be read gives 0, which matches neither 0755
// nor 0644, so the expectation fails for it.
mode_t ModeOf(const std::filesystem::path& path)
{
    struct stat st{};
    return lstat(path.c_str(), &st) == 0 ? st.st_mode & 07777 : 0;
}

TEST(ToolOutput, EveryFileAndFolderTheToolsMakeIsReadableByAll)
{
    TempFolder in;
    const std::string source = in / "source";
    ASSERT_TRUE(Jorl::Platform::MakeFolderTree(source + "/data/sound"));
    WriteWholeFile(source + "/data/S.xml", "<level/>");
    WriteWholeFile(source + "/data/sound/sounds.xml", "<sounds/>");
    // A picture in every form mkdata writes: PNG, JPEG with its alpha file,
    // TGA and GIF.
    WriteWholeFile(in / "assets.tsv", "data/menu/bar\t8x4\tvgrad #000000,#ffffff\t1\t\n"
                                      "data/photo/j.jpg\t40x30\tellipse #4080c0 look:flat\t1\t\n"
                                      "data/t.tga\t20x10\tellipse #c08040,#4080c0\t1\t\n"
                                      "data/g.gif\t30x20\tarch #5a7090\t1\t\n");

    // Each row names a tool, runs it into a given output folder, and lists files it must have
    // made.
    const struct {
        const char* tool;
        std::function<bool(const std::string& out)> run;
        std::vector<std::string> made; // a few of the files, to know it ran
    } tools[] = {
        {"mkpak",
         [&source](const std::string& out) {
             // mkpak and mkdata run as programs, and only exit status 0 counts as success; mkfont
             // and mkaudio are called in this process through their library functions.
             return ToolTest::RunTool(MKPAK_PATH, out + "/main.pak " + source + " data") == 0;
         },
         {"main.pak"}},
        {"mkdata",
         [&source, &in](const std::string& out) {
             return ToolTest::RunTool(MKDATA_PATH, out + " " + source + "/data " + (in / "assets.tsv")) == 0;
         },
         {"icon.png", "data/menu/bar.png", "data/photo/j.jpg", "data/photo/_j.png", "data/t.tga", "data/g.gif"}},
        {"mkfont",
         [](const std::string& out) {
             Jorl::ImageFontSpec spec;
             spec.mName = "small";
             spec.mTitle = "small";
             spec.mFaceFile = JORL_DEJAVU_DIR "/DejaVuSans.ttf";
             spec.mPixelSize = 12;
             spec.mCharacters = L"Ab";
             Jorl::BuiltImageFont font;
             std::string error;
             return Jorl::BuildImageFont(spec, &font, &error) &&
                    Jorl::WriteImageFont(font, out + "/data/fonts", spec.mName, &error);
         },
         {"data/fonts/small.png", "data/fonts/small.txt"}},
        {"mkaudio",
         [](const std::string& out) {
             namespace Audio = Jorl::AudioTools;
             const double longest = Audio::kLongestPlainSound;
             const std::vector<Audio::SoundRecipe> sounds = {
                 {"short", "fx/short", 100, 0, [] { return Audio::Signal(22050, 0.1); }},
                 {"long", "fx/long", 100, 0, [longest] { return Audio::Signal(22050, longest + 0.1); }}};
             const std::vector<Audio::MusicRecipe> music = {
                 {"music/track.ogg", [] { return Audio::Signal(22050, 0.5); }}};
             std::string error;
             return Audio::WriteSampleGameAudio(out + "/data", sounds, music, error);
         },
         {"data/sound/sounds.xml", "data/sound/fx/short.wav", "data/sound/fx/long.ogg", "data/music/track.ogg"}},
    };
    for (const auto& tool : tools) {
        SCOPED_TRACE(tool.tool);
        // Each tool gets a fresh folder, so the walk below sees only that tool's output.
        TempFolder out;
        {
            // A builder who keeps their own files to themselves.
            ScopedUmask builder(077);
            ASSERT_TRUE(tool.run(out.Path()));
        }
        for (const std::string& file : tool.made)
            EXPECT_TRUE(std::filesystem::is_regular_file(out / file)) << file;
        int files = 0;
        // The walk leaves out the root, which TempFolder made, so only what the tool created is
        // checked.
        for (const auto& entry : std::filesystem::recursive_directory_iterator(out.Path())) {
            const bool folder = entry.is_directory();
            EXPECT_EQ(ModeOf(entry.path()), folder ? 0755u : 0644u) << entry.path();
            files += !folder;
        }
        // This keeps a tool that wrote nothing from passing with no entries to check.
        EXPECT_GE(files, int(tool.made.size()));
    }
}

} // namespace
