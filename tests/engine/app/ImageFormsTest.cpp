// One picture file in both forms from one decoding: each form has the
// pixels, size and alpha flags GetImageEx gives without and with the
// separate alpha image.
#include "TestApp.h"

#include "engine/display/DDImage.h"
#include "engine/image/ImageLib.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace Jorl {
namespace {

using Testing::ScopedHomes;
using Testing::TempFolder;
using Testing::TestApp;

// Every pixel different, alpha included, so that a shifted or partial
// copy shows.
void WritePicture(const std::string& name, int w, int h, uint32_t seed)
{
    ImageLib::Image image;
    ASSERT_TRUE(image.Allocate(w, h));
    for (int i = 0; i < w * h; ++i)
        image.GetBits()[i] = seed * uint32_t(i + 1) * 2654435761u;
    ASSERT_TRUE(ImageLib::WritePNG(name, image));
}

std::vector<uint32_t> Pixels(DDImage* image)
{
    const uint32_t* pixels = image->GetPixels();
    return std::vector<uint32_t>(pixels, pixels + image->GetPixelCount());
}

void ExpectSame(DDImage* got, DDImage* want, const std::string& what)
{
    ASSERT_EQ(got == nullptr, want == nullptr) << what;
    if (!got)
        return;
    EXPECT_EQ(got->GetWidth(), want->GetWidth()) << what;
    EXPECT_EQ(got->GetHeight(), want->GetHeight()) << what;
    EXPECT_EQ(got->mFilePath, want->mFilePath) << what;
    EXPECT_EQ(got->mHasAlpha, want->mHasAlpha) << what;
    EXPECT_EQ(got->mHasTransparency, want->mHasTransparency) << what;
    EXPECT_TRUE(Pixels(got) == Pixels(want)) << what;
}

TEST(ImageFormsTest, BothFormsAreWhatTwoLoadsGive)
{
    ScopedHomes homes;
    TempFolder folder;
    const std::string old = Platform::CurrentFolder();
    Platform::ChangeFolder(folder.Path());
    {
        TestApp app;
        WritePicture("front.png", 13, 7, 3);
        WritePicture("_front.png", 13, 7, 5); // alpha file before the name
        WritePicture("back.png", 9, 4, 7);
        WritePicture("back_.png", 9, 4, 11); // alpha file after the name
        WritePicture("plain.png", 6, 6, 13);
        WritePicture("odd.png", 8, 8, 17);
        WritePicture("_odd.png", 8, 7, 19); // of another size: ignored
        WritePicture("_mask.png", 5, 3, 23); // the alpha file alone
        const struct {
            const char* path;
            bool plain;
        } cases[] = {{"front", true}, {"back", true},  {"plain", true},
                     {"odd", true},   {"mask", false}, {"missing", false}};
        for (const auto& c : cases) {
            for (bool scan : {false, true}) {
                const std::string what = std::string(c.path) + (scan ? " scanned" : "");
                const JorlAppBase::ImageForms forms = app.GetImageForms(c.path, scan);
                std::unique_ptr<DDImage> plain(forms.plain), over(forms.withAlphaFile);
                std::unique_ptr<DDImage> wantPlain(app.GetImageEx(c.path, scan, false));
                std::unique_ptr<DDImage> wantOver(app.GetImageEx(c.path, scan, true));
                EXPECT_EQ(plain != nullptr, c.plain) << what;
                ExpectSame(plain.get(), wantPlain.get(), what + " plain");
                ExpectSame(over.get(), wantOver.get(), what + " with its alpha file");
                if (plain && over) {
                    EXPECT_NE(plain->GetPixels(), over->GetPixels()) << what << ": two arrays";
                }
            }
        }
    }
    Platform::ChangeFolder(old);
}

} // namespace
} // namespace Jorl
