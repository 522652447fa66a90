// Shared pictures asked for on several threads at once: each is read once,
// nobody is handed one before its making (reading, then the maker's finish:
// a resource record's alpha file) is over, a making that fails lets every
// waiter go with no picture, and the resource records that share a picture
// each treat it under the table's lock. The scripts run these under the
// thread checker too.
#include "TestApp.h"

#include "engine/app/ResourceManager.h"
#include "engine/display/DDImage.h"
#include "engine/image/ImageLib.h"
#include "engine/image/MemoryImage.h"
#include "tests/engine/platform/ThreadGate.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <latch>
#include <memory>
#include <stdexcept>
#include <thread>

namespace Jorl {
namespace {

using Testing::ScopedHomes;
using Testing::TempFolder;
using Testing::TestApp;
using Gate = Platform::Testing::ThreadGate;

// Reading a picture stops at the test's gate; the picture is 4 x 4 and
// empty, whatever the name.
class SlowImageApp : public TestApp {
public:
    Gate mReading;
    std::atomic<int> mReads{0};

    DDImage* GetImage(const std::string& path, bool) override
    {
        ++mReads;
        mReading.Arrive();
        DDImage* image = NewScreenImage();
        image->mFilePath = path;
        image->CreateEmpty(4, 4);
        return image;
    }
};

// Counts the pictures read from files.
class CountingApp : public TestApp {
public:
    using JorlAppBase::DisplayLock;
    std::atomic<int> mReads{0};

    DDImage* GetImage(const std::string& path, bool scanAlpha) override
    {
        ++mReads;
        return TestApp::GetImage(path, scanAlpha);
    }
};

// Long enough for a thread that is not held to reach the table and pass
// it; a slower machine only lets the check below pass for a wrong reason.
void LetTheAskerRun() { std::this_thread::sleep_for(std::chrono::milliseconds(20)); }

TEST(SharedImageThreadsTest, ASecondAskerWaitsThroughTheReadingAndTheFinish)
{
    ScopedHomes homes;
    SlowImageApp app;
    Gate finishing;
    SharedImageHandle first, second;
    std::thread maker([&] {
        first = app.GetSharedImage("pictures/slow", "", nullptr, [&](MemoryImage& image) {
            finishing.Arrive();
            image.mTextureFlags = MemoryImage::TEXTURE_A8R8G8B8;
            return true;
        });
    });
    app.mReading.WaitForArrival();

    std::atomic<bool> secondDone{false};
    int flagsSeen = -1;
    int asksFinish = 0;
    std::thread asker([&] {
        second = app.GetSharedImage("PICTURES/SLOW", "", nullptr, [&](MemoryImage&) { return ++asksFinish, true; });
        flagsSeen = second.GetImage() ? second.GetImage()->mTextureFlags : -2;
        secondDone = true;
    });
    LetTheAskerRun();
    EXPECT_FALSE(secondDone) << "handed out while being read";
    app.mReading.Open();
    finishing.WaitForArrival();
    LetTheAskerRun();
    EXPECT_FALSE(secondDone) << "handed out before its finish ran";
    finishing.Open();
    maker.join();
    asker.join();

    ASSERT_NE(first.GetImage(), nullptr);
    EXPECT_EQ(second.GetImage(), first.GetImage());
    EXPECT_EQ(flagsSeen, MemoryImage::TEXTURE_A8R8G8B8) << "the waiter sees the finished picture";
    EXPECT_EQ(app.mReads, 1);
    EXPECT_EQ(asksFinish, 0) << "only the maker finishes";
}

// Two resource lists on two threads load the same picture with an alpha
// file: it is read once, and neither thread sees it before its alpha is in
// and its flags scanned; each has it in its palette form when its load
// returns. The other record may be treating the picture meanwhile, so a
// look at it takes the table's lock. Under the thread checker, any touch of
// the picture by the waiter while the maker still makes it is a report.
TEST(SharedImageThreadsTest, TwoThreadsLoadingAPictureWithAnAlphaFileBothGetItFinished)
{
    ScopedHomes homes;
    TempFolder folder;
    CountingApp app;
    const std::string picture = folder.Path() + "/leaf.png";
    const std::string alphaFile = folder.Path() + "/leaf-alpha.png";
    const int width = 96, height = 64;
    auto alphaAt = [](int x, int y) { return uint32_t((x + y) % 150 + 1); }; // partial alpha, no 0
    {
        ImageLib::Image opaque, grey;
        ASSERT_TRUE(opaque.Allocate(width, height));
        ASSERT_TRUE(grey.Allocate(width, height));
        for (int y = 0; y < height; ++y) {
            for (int x = 0; x < width; ++x) {
                opaque.GetBits()[y * width + x] = 0xFF20A040;
                grey.GetBits()[y * width + x] = 0xFF000000 | alphaAt(x, y) * 0x010101u;
            }
        }
        ASSERT_TRUE(ImageLib::WritePNG(picture, opaque));
        ASSERT_TRUE(ImageLib::WritePNG(alphaFile, grey));
    }

    // Several rounds, each a fresh making: the two threads start together,
    // so one mostly finds the other still reading.
    const int rounds = 6;
    for (int round = 0; round < rounds; ++round) {
        SCOPED_TRACE(round);
        struct Seen {
            bool loaded = false;
            MemoryImage* image = nullptr;
            bool hasAlpha = false;
            bool hasTransparency = true;
            bool palette = false;
        } seen[2];
        {
            std::unique_ptr<ResourceManager> managers[2] = {std::make_unique<ResourceManager>(&app),
                                                            std::make_unique<ResourceManager>(&app)};
            std::latch start(2);
            auto load = [&](int i) {
                auto* res = new ResourceManager::ImageRes; // the manager's map owns it
                res->mId = "leaf";
                res->mPath = picture;
                res->mAlphaImagePath = alphaFile;
                managers[i]->mImageMap[res->mId] = res;
                start.arrive_and_wait();
                seen[i].loaded = managers[i]->LoadImageRes(res);
                SectionLock lock(app.DisplayLock());
                if (MemoryImage* image = res->mImage.GetImage()) {
                    seen[i].image = image;
                    seen[i].hasAlpha = image->mHasAlpha;
                    seen[i].hasTransparency = image->mHasTransparency;
                    seen[i].palette = image->mPalette != nullptr;
                }
            };
            std::thread a(load, 0), b(load, 1);
            a.join();
            b.join();

            for (int i = 0; i < 2; ++i) {
                SCOPED_TRACE(i);
                EXPECT_TRUE(seen[i].loaded) << managers[i]->GetErrorText();
                EXPECT_TRUE(seen[i].hasAlpha) << "its alpha flags were scanned with the alpha file in";
                EXPECT_FALSE(seen[i].hasTransparency);
                EXPECT_TRUE(seen[i].palette) << "its palette form was made";
            }
            ASSERT_NE(seen[0].image, nullptr);
            EXPECT_EQ(seen[0].image, seen[1].image);
            const uint32_t* pixels = seen[0].image->GetPixels();
            ASSERT_NE(pixels, nullptr);
            int wrong = 0;
            for (int y = 0; y < height; ++y)
                for (int x = 0; x < width; ++x)
                    wrong += pixels[y * width + x] != (alphaAt(x, y) << 24 | 0x20A040u);
            EXPECT_EQ(wrong, 0);
        }
        // Nobody holds it now: the next round makes it again.
        app.PurgeSharedImages();
        EXPECT_TRUE(app.mSharedImages.empty());
    }
    EXPECT_EQ(app.mReads, rounds) << "read once a round";
}

// A resource record whose alpha file is missing fails alone: the picture
// it made is handed, as read, to the record of another list that waited for
// it, which treats it as its own.
TEST(SharedImageThreadsTest, ARecordWhoseAlphaFileIsMissingLeavesThePictureToTheWaiter)
{
    ScopedHomes homes;
    TempFolder folder;
    SlowImageApp app;
    const std::string gone = folder.Path() + "/gone.png";
    ResourceManager makers(&app), waiters(&app);
    auto record = [](ResourceManager& manager, const std::string& id, int columns) {
        auto* res = new ResourceManager::ImageRes; // the manager's map owns it
        res->mId = id;
        res->mPath = "pictures/slow";
        res->mCols = columns;
        manager.mImageMap[id] = res;
        return res;
    };
    ResourceManager::ImageRes* soft = record(makers, "soft", 2);
    soft->mAlphaImagePath = gone;
    ResourceManager::ImageRes* plain = record(waiters, "plain", 4);

    bool softLoaded = true, plainLoaded = false;
    std::thread maker([&] { softLoaded = makers.LoadImageRes(soft); });
    app.mReading.WaitForArrival();
    std::thread waiter([&] { plainLoaded = waiters.LoadImageRes(plain); });
    LetTheAskerRun();
    app.mReading.Open();
    maker.join();
    waiter.join();

    EXPECT_FALSE(softLoaded);
    EXPECT_EQ(makers.GetErrorText(), "Failed to load image: " + gone);
    EXPECT_EQ(soft->mImage.GetImage(), nullptr);
    EXPECT_TRUE(plainLoaded) << waiters.GetErrorText();
    MemoryImage* image = plain->mImage.GetImage();
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->mWidth, 4);
    EXPECT_EQ(image->mCelColumns, 4);
    EXPECT_EQ(app.mReads, 1);
}

// A making that fails, by a finish that refuses or one that throws, hands
// every waiter a null picture and frees what was read; the maker alone gets
// the exception. While the failed entry is held, asking again gives the
// same failure without reading; once it is let go, the next ask reads the
// file again.
TEST(SharedImageThreadsTest, AFailedMakingLetsEveryWaiterGoWithNoImage)
{
    const struct Case {
        const char* how;
        SharedImageFinish finish;
        bool throws;
    } cases[] = {
        {"refused", [](MemoryImage&) { return false; }, false},
        {"thrown", [](MemoryImage&) -> bool { throw std::runtime_error("no room"); }, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.how);
        ScopedHomes homes;
        SlowImageApp app;
        const size_t imagesBefore = app.GetMemoryImageCount();
        SharedImageHandle first, second;
        bool threw = false;
        std::thread maker([&] {
            try {
                first = app.GetSharedImage("pictures/slow", "", nullptr, c.finish);
            } catch (const std::runtime_error&) {
                threw = true;
            }
        });
        app.mReading.WaitForArrival();
        std::thread asker([&] { second = app.GetSharedImage("pictures/slow", "", nullptr); });
        LetTheAskerRun(); // had it not reached the wait, its answer would be the same
        app.mReading.Open();
        maker.join();
        asker.join();

        EXPECT_EQ(threw, c.throws);
        EXPECT_EQ(first.GetImage(), nullptr);
        EXPECT_EQ(second.GetImage(), nullptr);
        EXPECT_EQ(app.GetMemoryImageCount(), imagesBefore) << "the unfinished picture is deleted";

        bool isNew = true;
        SharedImageHandle third = app.GetSharedImage("pictures/slow", "", &isNew);
        EXPECT_FALSE(isNew);
        EXPECT_EQ(third.GetImage(), nullptr);
        EXPECT_EQ(app.mReads, 1);

        first.Release();
        second.Release();
        third.Release();
        app.PurgeSharedImages();
        SharedImageHandle again = app.GetSharedImage("pictures/slow", "", &isNew);
        EXPECT_TRUE(isNew);
        EXPECT_NE(again.GetImage(), nullptr);
        EXPECT_EQ(app.mReads, 2);
    }
}

} // namespace
} // namespace Jorl
