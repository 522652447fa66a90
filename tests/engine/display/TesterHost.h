/*
 * Stands in for the application the 3-D capability test talks to: public fields set by a test
 * decide what each override answers, and the image-registry and window calls give fixed do-nothing
 * answers. Settings live in a memory store that can be swapped out or hidden. Each demo-sync call
 * logs the value the caller ends up with, and while playing it first takes the next recorded
 * value. ScopedCurrentFolder makes a fresh temporary folder current for its lifetime, then
 * restores the old folder and deletes the new one.
 */
#pragma once
// An application as the 3-D capability test sees it: a display layer over
// any backend, the test's switches and video-memory limits, a settings
// store in memory, and a demo channel that records the verdict or replays
// given values. Also a private current folder, since the test reads its
// video-card lists from there.
#include "engine/display/DisplayHost.h"
#include "engine/image/ImageRegistry.h"
#include "engine/platform/window/Backend.h"
#include "engine/platform/video/DisplayDriver.h"
#include "engine/platform/files/FileSystem.h"
#include "engine/platform/settings/SettingsStore.h"

#include <cstdlib>
#include <deque>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace TesterTest {

class TesterHost final : public Jorl::DisplayHost {
public:
    // These are read on each call, so a test may change them between calls to the code under test.
    bool mTest3D = true;
    bool mAutoEnable3D = false;
    int mMinVidMemory = 6;
    int mRecVidMemory = 14;
    // When set, these make GetDisplayDriver and GetSettingsStore return null instead of the real
    // objects.
    bool mNoDriver = false;
    bool mNoStore = false;
    std::string mRegistryKey;
    // The reference is to the current store; ClearStore destroys that store, so a reference taken
    // earlier must not be used after it.
    Jorl::Platform::MemorySettingsStore& Store() { return *mStore; }
    // Forgets every stored value.
    void ClearStore() { mStore = std::make_unique<Jorl::Platform::MemorySettingsStore>(); }
    bool mPlayingDemo = false;
    // What passed through the demo channel, in order.
    std::vector<std::string> mSyncedStrings;
    std::vector<bool> mSyncedBools;
    // While playing: the recorded values handed back.
    std::deque<std::string> mRecordedStrings;
    std::deque<bool> mRecordedBools;
    // Counts OnNew3DTestResults calls.
    int mNewResultsCount = 0;

    // The host owns a driver built over the given backend, and the options are passed to it
    // unchanged.
    explicit TesterHost(Jorl::Platform::Backend& backend, Jorl::Platform::DisplayOptions options = {})
        : mDriver(std::make_unique<Jorl::Platform::DisplayDriver>(backend, options))
    {
    }

    Jorl::Platform::DisplayDriver& Driver() { return *mDriver; }

    // ImageRegistry: nothing is kept.
    void AddMemoryImage(Jorl::MemoryImage*) override {}
    void RemoveMemoryImage(Jorl::MemoryImage*) override {}
    void ReleaseImageTextures(Jorl::MemoryImage*) override {}
    bool Is3DAccelerated() override { return false; }
    Jorl::NativeDisplay* GetNativeDisplay() override { return nullptr; }
    bool ReadTextureIntoBits(Jorl::MemoryImage*) override { return false; }
    void SetSharedImageCleanupDue() override {}

    Jorl::Platform::DisplayDriver* GetDisplayDriver() override { return mNoDriver ? nullptr : mDriver.get(); }
    Jorl::DDInterface* GetDisplay() override { return nullptr; }
    int GetWidth() override { return 1024; }
    int GetHeight() override { return 768; }
    Jorl::Ratio GetAspectRatio() override { return Jorl::Ratio(4, 3); }
    int GetFullScreenBitDepth() override { return 32; }
    bool IsPageFlipping() override { return true; }
    bool IsPopupOpen() override { return false; }
    void SetVSyncBroken() override {}

    bool IsTest3DOn() override { return mTest3D; }
    bool IsAutoEnable3DOn() override { return mAutoEnable3D; }
    int GetMinVidMemory3D() override { return mMinVidMemory; }
    int GetRecVidMemory3D() override { return mRecVidMemory; }
    Jorl::Platform::SettingsStore* GetSettingsStore() override { return mNoStore ? nullptr : mStore.get(); }
    std::string GetRegistryKey() override { return mRegistryKey; }
    bool IsPlayingDemo() override { return mPlayingDemo; }
    // While playing, and only if a recorded string is left, the front one replaces text; otherwise
    // text passes through unchanged. For example, with one recorded "a" and two calls, the first
    // caller gets "a" and the second keeps its own value; both end up in mSyncedStrings.
    void DemoSyncString(std::string& text) override
    {
        if (mPlayingDemo && !mRecordedStrings.empty()) {
            text = mRecordedStrings.front();
            mRecordedStrings.pop_front();
        }
        mSyncedStrings.push_back(text);
    }
    // Works like DemoSyncString, but over the bool queue and log.
    void DemoSyncBool(bool& value) override
    {
        if (mPlayingDemo && !mRecordedBools.empty()) {
            value = mRecordedBools.front();
            mRecordedBools.pop_front();
        }
        mSyncedBools.push_back(value);
    }
    void OnNew3DTestResults() override { ++mNewResultsCount; }

private:
    std::unique_ptr<Jorl::Platform::DisplayDriver> mDriver;
    // Created with the host, so the settings store is non-null unless mNoStore is set.
    std::unique_ptr<Jorl::Platform::MemorySettingsStore> mStore = std::make_unique<Jorl::Platform::MemorySettingsStore>();
};

// A private folder made current for the scope.
class ScopedCurrentFolder {
public:
    // Uses TMPDIR only when it is an absolute path, otherwise /tmp; mkdtemp fills in the XXXXXX
    // part. If creation fails, mPath stays empty.
    ScopedCurrentFolder()
    {
        const char* base = std::getenv("TMPDIR");
        std::string pattern = std::string(base && base[0] == '/' ? base : "/tmp") + "/jorl-test3d-XXXXXX";
        if (char* made = mkdtemp(pattern.data()))
            mPath = made;
        mOld = Jorl::Platform::CurrentFolder();
        Jorl::Platform::ChangeFolder(mPath);
    }
    // The old folder is restored before the tree is deleted, so the deleted folder is never the
    // current one; nothing is deleted when no folder was made.
    ~ScopedCurrentFolder()
    {
        Jorl::Platform::ChangeFolder(mOld);
        if (!mPath.empty())
            Jorl::Platform::DeleteTree(mPath);
    }
    // Copying is barred so that two destructors never restore the folder or delete the tree twice.
    ScopedCurrentFolder(const ScopedCurrentFolder&) = delete;
    ScopedCurrentFolder& operator=(const ScopedCurrentFolder&) = delete;

    const std::string& Path() const { return mPath; }
    // Binary mode with truncation writes the text byte for byte and replaces any earlier file of
    // that name.
    void Write(const std::string& name, const std::string& text) const
    {
        std::ofstream out(mPath + "/" + name, std::ios::binary | std::ios::trunc);
        out << text;
    }
    // Any failure to remove the file is ignored.
    void Remove(const std::string& name) const { std::remove((mPath + "/" + name).c_str()); }

private:
    std::string mPath;
    std::string mOld;
};

} // namespace TesterTest
