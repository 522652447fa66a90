/*
 * Tests SharedImageHandle's use counting on a SharedImageEntry and its ownership of an unshared
 * MemoryImage. Each MemoryImage is built with mRegistry. Its mImages set shows which images are
 * still alive, and mCleanupRequests counts the sweeps the handles asked for. Copies, assignment,
 * ShareWith, ShareEntry and SetUnshared are each checked to release the old target before taking
 * the new one, and a separate test runs copies on two threads.
 */
#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "ImageFixtures.h"
#include "engine/image/MemoryImage.h"
#include "engine/image/SharedImage.h"

using Jorl::MemoryImage;
using Jorl::SharedImageEntry;
using Jorl::SharedImageHandle;

namespace {

// Members are destroyed in reverse order, so mShared goes before mRegistry, the registry it was
// built with.
class SharedImageTest : public ::testing::Test {
protected:
    ImageTest::FakeRegistry mRegistry;
    ImageTest::ScopedRegistry mPublished{&mRegistry};
    SharedImageEntry mEntry;
    MemoryImage mShared{&mRegistry};

    // SetUp runs before each test body, so every test starts with the entry pointing at mShared
    // and a use count of 0.
    void SetUp() override { mEntry.mImage = &mShared; }
    bool Alive(MemoryImage* image) const { return mRegistry.mImages.count(image) != 0; }
};

} // namespace

TEST_F(SharedImageTest, CountsUsesAndAsksForOneSweepAtTheLastRelease)
{
    {
        SharedImageHandle first(&mEntry);
        EXPECT_EQ(mEntry.mUseCount, 1);
        {
            SharedImageHandle second(first);
            EXPECT_EQ(mEntry.mUseCount, 2);
            EXPECT_EQ(second.GetImage(), &mShared);
        }
        EXPECT_EQ(mEntry.mUseCount, 1);
        // No sweep is asked for while one use remains.
        EXPECT_EQ(mRegistry.mCleanupRequests, 0);
    }
    EXPECT_EQ(mEntry.mUseCount, 0);
    EXPECT_EQ(mRegistry.mCleanupRequests, 1);
    EXPECT_TRUE(Alive(&mShared)); // the handle never deletes a shared image
}

TEST_F(SharedImageTest, OnlyTheOwningHandleDeletesItsUnsharedImage)
{
    // The image is allocated with new because the owning handle is expected to delete it when
    // destroyed.
    auto* image = new MemoryImage(&mRegistry);
    auto owner = std::make_unique<SharedImageHandle>();
    owner->SetUnshared(image);
    owner->mOwnsUnshared = true;
    {
        SharedImageHandle copy(*owner);
        EXPECT_FALSE(copy.mOwnsUnshared);
        EXPECT_EQ(copy.GetImage(), image);
    }
    EXPECT_TRUE(Alive(image));
    // Destroying the owner, the only handle with mOwnsUnshared set, removes the image from the
    // registry.
    owner.reset();
    EXPECT_FALSE(Alive(image));
}

TEST_F(SharedImageTest, UnsharedImageWinsOverTheEntry)
{
    MemoryImage loose(&mRegistry);
    SharedImageHandle handle(&mEntry);
    EXPECT_EQ(handle.ToMemoryImage(), &mShared);
    handle.mUnsharedImage = &loose;
    EXPECT_EQ(handle.GetImage(), &loose);
    handle.mUnsharedImage = nullptr;
    SharedImageHandle empty;
    EXPECT_EQ(empty.GetImage(), nullptr);
}

TEST_F(SharedImageTest, AssignmentsReleaseFirstAndSelfAssignmentChangesNothing)
{
    SharedImageEntry other;
    SharedImageHandle a(&mEntry);
    SharedImageHandle b(&other);
    // Assignment drops mEntry from 1 to 0, which asks for one sweep, and then raises other from 1
    // to 2.
    a = b;
    EXPECT_EQ(mEntry.mUseCount, 0);
    EXPECT_EQ(other.mUseCount, 2);
    EXPECT_EQ(mRegistry.mCleanupRequests, 1);

    auto* owned = new MemoryImage(&mRegistry);
    a.SetUnshared(owned);
    a.mOwnsUnshared = true;
    EXPECT_EQ(other.mUseCount, 1); // SetUnshared let go of the entry
    SharedImageHandle& self = a;
    // Assigning a handle to itself, sharing with itself and setting the same unshared image again
    // must none of them delete owned.
    a = self;
    a.ShareWith(a);
    a.SetUnshared(owned);
    EXPECT_TRUE(Alive(owned));
    EXPECT_EQ(a.GetImage(), owned);

    b.ShareEntry(&other); // the same entry again: never passes through 0
    EXPECT_EQ(other.mUseCount, 1);
    EXPECT_EQ(mRegistry.mCleanupRequests, 1);

    a.ShareWith(b); // takes the entry, not the unshared image
    // a owned its unshared image, so taking b's entry deletes it.
    EXPECT_FALSE(Alive(owned));
    EXPECT_EQ(a.mUnsharedImage, nullptr);
    EXPECT_EQ(other.mUseCount, 2);
}

TEST_F(SharedImageTest, CountSurvivesTwoThreads)
{
    SharedImageHandle root(&mEntry);
    // Each loop makes and drops two uses per iteration. The count ends at 1 only if no increment
    // or decrement from either thread is lost.
    auto churn = [&] {
        for (int i = 0; i < 20000; ++i) {
            SharedImageHandle copy(root);
            SharedImageHandle other;
            other.ShareWith(copy);
        }
    };
    std::thread loader(churn);
    churn();
    loader.join();
    EXPECT_EQ(mEntry.mUseCount, 1);
}
