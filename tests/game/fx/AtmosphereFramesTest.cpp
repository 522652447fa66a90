// One frame of each of the dust, mote, ghost, rain, snow and fog effects at
// a chosen time, pinned by the hash of its pixels; each effect hands back
// the tint flag and draw mode it found.
#include "tests/game/fx/AtmosphereFixture.h"

#include "engine/image/Graphics.h"
#include "engine/image/MemoryImage.h"
#include "engine/raster/SpanFillers.h"
#include "game/fx/CreateEffect.h"
#include "game/fx/FxBaseClass.h"
#include "engine/util/Fnv1a.h"

#include <algorithm>
#include <memory>

namespace {

// Runs one effect at a time on a 1024x768 memory screen filled with a fixed backdrop, then reads
// the frame back either as a hash or as a count of pixels that changed. The fixture's pictures and
// seeds from AtmosphereFixture are already in place.
class AtmosphereFramesTest : public FxTest::AtmosphereFixture {
protected:
    void SetUp() override
    {
        AtmosphereFixture::SetUp();
        Jorl::InitSpanFillers();
        mScreen.CreateEmpty(1024, 768);
    }
    void Clear()
    {
        // The backdrop is opaque 0x203040. Changed() counts pixels whose colour no longer matches
        // it.
        std::fill(mScreen.GetPixels(), mScreen.GetPixels() + 1024 * 768, 0xFF203040u);
        mScreen.MarkBitsChanged();
    }
    uint64_t Hash()
    {
        // The colour only: the effects leave the screen's alpha as it was.
        Jorl::Fnv1a64 hash;
        const uint32_t* p = mScreen.GetPixels();
        // Hashes the low 24 bits of each of the 786432 words in row order, so the hash depends
        // only on colour and on where each pixel sits.
        for (int i = 0; i < 1024 * 768; ++i)
            hash.AddWord(p[i] & 0xFFFFFFu);
        return hash.Value();
    }
    // For a look at a frame that went wrong.
    void WriteFrame(const std::string& path)
    {
        ImageLib::Image picture;
        ASSERT_TRUE(picture.Allocate(1024, 768));
        std::copy(mScreen.GetPixels(), mScreen.GetPixels() + 1024 * 768, picture.GetBits());
        // Forces every pixel opaque, so the PNG shows each colour whatever alpha the screen holds.
        for (int i = 0; i < 1024 * 768; ++i)
            picture.GetBits()[i] |= 0xFF000000u;
        ImageLib::WritePNG(path, picture);
    }
    int Changed()
    {
        const uint32_t* p = mScreen.GetPixels();
        // Compares colour only, like Hash, so a change in alpha alone is not counted.
        return int(std::count_if(p, p + 1024 * 768, [](uint32_t v) { return (v & 0xFFFFFFu) != 0x203040u; }));
    }

    Jorl::MemoryImage mScreen;
};

TEST_F(AtmosphereFramesTest, EachFamilyDrawsItsPinnedFrameAndHandsTheStateBack)
{
    struct Case {
        const wchar_t* name;
        const wchar_t* args;
        int updates;
        uint64_t hash;
    } cases[] = {
        {L"Dust", L"100,200,50,40", 100, 0x937525feccb6896eull},
        {L"L09Chest_FxDust", L"", 150, 0x5b9dc019e5342871ull},
        {L"L10_GhostIn", L"", 150, 0x9475e4b117c9eb3ull},
        {L"FxRain", L"", 600, 0xa4166e53083579d5ull},
        {L"FxSnow", L"", 600, 0x344eef1e8b389b05ull},
        {L"FxFog", L"512,384", 1000, 0x47ca14a4fa124cc4ull},
    };
    for (const Case& c : cases) {
        const std::string name(c.name, c.name + wcslen(c.name));
        SCOPED_TRACE(name);
        // Both generators are reseeded before each case. Each frame then depends only on its own
        // case, not on the cases drawn before it, which keeps the pinned hashes reproducible.
        Jorl::SeedRandom(4242);
        std::srand(3);
        std::unique_ptr<FxBaseClass> effect(CreateEffect(c.name, c.args));
        ASSERT_NE(effect, nullptr);
        for (int i = 0; i < c.updates; ++i)
            effect->Update();
        Clear();
        Jorl::Graphics g(&mScreen);
        // The first pass draws with normal mode and no tint, then checks the hash. The second pass
        // sets tint and additive mode only to check that Draw hands those back; it breaks before
        // the pixel checks because the screen then holds two draws.
        for (const auto& [tint, mode] : {std::pair{false, int(Jorl::DRAWMODE_NORMAL)},
                                        std::pair{true, int(Jorl::DRAWMODE_ADDITIVE)}}) {
            g.SetTintImages(tint);
            g.SetDrawMode(mode);
            effect->Draw(&g);
            EXPECT_EQ(g.GetTintImages(), tint);
            EXPECT_EQ(g.GetDrawMode(), mode);
            if (tint)
                break;
            EXPECT_GT(Changed(), 50) << "something to see";
            // On a mismatch, the actual hash is printed in hex.
            EXPECT_EQ(Hash(), c.hash) << std::hex << Hash();
            // When this environment variable is set, each case's frame is written to
            // /tmp/fx-<name>.png.
            if (std::getenv("JORL_WRITE_FRAMES"))
                WriteFrame("/tmp/fx-" + name + ".png");
        }
    }
}

} // namespace
