#pragma once
// The scene tests' world: a headless application (for the shared pictures
// and the "Error" boxes) and a private start folder with its "data" folder,
// current for the test, into which a test writes its scene files and
// pictures.
#include "engine/image/ImageLib.h"
#include "engine/platform/files/FileSystem.h"
#include "engine/platform/window/MessageBox.h"
#include "engine/raster/SpanFillers.h"
#include "engine/util/StringUtil.h"
#include "game/scene/Level.h"
#include "game/ui/Diary.h"
#include "game/ui/Guide.h"
#include "game/ui/InterfacePanel.h"
#include "game/ui/Inventory.h"
#include "game/ui/Tutorial.h"
#include "tests/engine/app/TestApp.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace SceneTest {

class SceneFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Turned, scaled and fractional blits go through the span fillers,
        // which the program readies at start.
        Jorl::InitSpanFillers();
        mOldFolder = Jorl::Platform::CurrentFolder();
        ASSERT_FALSE(mFolder.Path().empty());
        Jorl::Platform::MakeFolder(mFolder.Path() + "/data");
        ASSERT_TRUE(Jorl::Platform::ChangeFolder(mFolder.Path()));
        mApp = std::make_unique<Jorl::Testing::TestApp>();
    }

    void TearDown() override
    {
        // Their pictures belong to this test's application, which goes now.
        Diary::DeleteInstance();
        Tutorial::DeleteInstance();
        InterfacePanel::DeleteInstance();
        Guide::DeleteInstance();
        Inventory::DeleteInstance();
        mApp.reset();
        Jorl::Platform::ChangeFolder(mOldFolder);
    }

    // Writes "data/<name>.xml".
    void WriteScene(const std::string& name, const std::string& xml)
    {
        std::ofstream(mFolder.Path() + "/data/" + name + ".xml", std::ios::binary | std::ios::trunc) << xml;
    }

    // Writes a PNG under the start folder (path with extension), each pixel
    // 0xAARRGGBB from the function.
    void WritePicture(const std::string& path, int width, int height,
                      const std::function<uint32_t(int x, int y)>& pixel)
    {
        ImageLib::Image image;
        ASSERT_TRUE(image.Allocate(width, height));
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                image.GetBits()[y * width + x] = pixel(x, y);
        std::string full = mFolder.Path() + "/" + path;
        Jorl::Platform::MakeFolderTree(full.substr(0, full.rfind('/')));
        ASSERT_TRUE(ImageLib::WritePNG(full, image));
    }

    // A scene read from the XML, named and activated.
    std::unique_ptr<Level> LoadScene(const std::string& name, const std::string& xml, bool activate = true)
    {
        WriteScene(name, xml);
        auto level = std::make_unique<Level>();
        level->mName = Jorl::StringToWString(name);
        level->Load(name);
        if (activate)
            level->Activate();
        return level;
    }

    // The texts of the boxes shown so far.
    std::vector<std::wstring> Boxes()
    {
        std::vector<std::wstring> texts;
        for (const auto& box : mApp->Headless().MessageBoxTranscript())
            texts.push_back(box.caption + L": " + box.text);
        return texts;
    }

    Jorl::Testing::TempFolder mFolder;
    std::string mOldFolder;
    std::unique_ptr<Jorl::Testing::TestApp> mApp;
};

// Whether each channel of two colours differs by at most 3: the blits round
// full channels down a step or two.
inline ::testing::AssertionResult ColourNear(uint32_t got, uint32_t want)
{
    for (int shift = 0; shift < 32; shift += 8) {
        const int a = int(got >> shift & 255), b = int(want >> shift & 255);
        if (a - b > 3 || b - a > 3) {
            char text[64];
            std::snprintf(text, sizeof text, "0x%08X is not near 0x%08X", got, want);
            return ::testing::AssertionFailure() << text;
        }
    }
    return ::testing::AssertionSuccess();
}

// n updates of every object of the scene's objects, without the rest of the
// scene's update.
inline void UpdateObjects(Level& level, int n)
{
    for (int i = 0; i < n; ++i)
        for (auto& object : level.mObjects)
            object->Update();
}

} // namespace SceneTest
