#pragma once
// An application on the headless window system for the tests: a private
// data home, hooks that log what ran, and a music interface that records
// the volumes it is given.
#include "engine/app/AppBase.h"
#include "engine/platform/video/DisplayDriver.h"
#include "engine/platform/files/FileSystem.h"
#include "engine/platform/headless/HeadlessBackend.h"
#include "engine/platform/system/Time.h"
#include "engine/sound/MusicInterface.h"
#include "engine/image/Graphics.h"
#include "engine/widget/Widget.h"
#include "engine/util/Folders.h"

#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace Jorl::Testing {

// A private folder under $TMPDIR (or /tmp), removed with its contents.
class TempFolder {
public:
    TempFolder()
    {
        const char* base = std::getenv("TMPDIR");
        std::string pattern = std::string(base && base[0] == '/' ? base : "/tmp") + "/jorl-app-XXXXXX";
        if (char* made = mkdtemp(pattern.data()))
            mPath = made;
    }
    ~TempFolder()
    {
        if (!mPath.empty())
            Platform::DeleteTree(mPath);
    }
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;
    const std::string& Path() const { return mPath; }

private:
    std::string mPath;
};

// A death test's child ends without running destructors, so the folders it
// makes go under one that the parent owns and removes.
class ChildTempRoot {
public:
    ChildTempRoot()
    {
        if (const char* old = std::getenv("TMPDIR")) {
            mOld = old;
            mHad = true;
        }
        if (!mFolder.Path().empty())
            setenv("TMPDIR", mFolder.Path().c_str(), 1);
    }
    ~ChildTempRoot()
    {
        if (mHad)
            setenv("TMPDIR", mOld.c_str(), 1);
        else
            unsetenv("TMPDIR");
    }
    ChildTempRoot(const ChildTempRoot&) = delete;
    ChildTempRoot& operator=(const ChildTempRoot&) = delete;

private:
    TempFolder mFolder;
    std::string mOld;
    bool mHad = false;
};

// Points the user's data and configuration homes at a private folder for
// the life of the object.
class ScopedHomes {
public:
    ScopedHomes()
    {
        setenv("XDG_DATA_HOME", (mFolder.Path() + "/data").c_str(), 1);
        setenv("XDG_CONFIG_HOME", (mFolder.Path() + "/config").c_str(), 1);
        SetAppDataFolder("");
    }
    ~ScopedHomes() { SetAppDataFolder(""); }
    const std::string& Path() const { return mFolder.Path(); }

private:
    TempFolder mFolder;
};

class RecordingMusic : public MusicInterface {
public:
    explicit RecordingMusic(std::vector<double>* volumes) : mVolumes(volumes) {}
    void SetVolume(double volume) override { mVolumes->push_back(volume); }
    void StopAllMusic() override { ++mStops; }
    std::vector<double>* mVolumes;
    int mStops = 0;
};

// A top-level widget that counts its updates and can stay dirty so that
// every draw has something to draw (a pixel: a frame that draws nothing is
// not presented).
class CountingWidget : public Widget {
public:
    int mUpdates = 0;
    bool mAlwaysDirty = false;
    std::function<void()> mOnUpdate;
    void Update() override
    {
        Widget::Update();
        ++mUpdates;
        if (mAlwaysDirty)
            MarkDirty();
        if (mOnUpdate)
            mOnUpdate();
    }
    void Draw(Graphics* g) override
    {
        if (!mAlwaysDirty)
            return;
        g->SetColor(Color(mUpdates & 0xFF, 0, 0));
        g->FillRect(0, 0, 1, 1);
    }
};

// A widget that logs the input the widget manager hands it.
class InputWidget : public Widget {
public:
    std::vector<std::string> mEvents;
    InputWidget()
    {
        mWantsFocus = true;
        Resize(0, 0, 1024, 768);
    }
    void KeyDown(int key) override { mEvents.push_back("down " + std::to_string(key)); }
    void KeyUp(int key) override { mEvents.push_back("up " + std::to_string(key)); }
    void KeyChar(uint16_t c) override { mEvents.push_back("char " + std::to_string(c)); }
    void MouseWheel(int notches) override { mEvents.push_back("wheel " + std::to_string(notches)); }
    void MouseMove(int x, int y) override
    {
        mEvents.push_back("move " + std::to_string(x) + "," + std::to_string(y));
    }
    void MouseDrag(int x, int y) override
    {
        mEvents.push_back("drag " + std::to_string(x) + "," + std::to_string(y));
    }
    void MouseDownCode(int x, int y, int code) override
    {
        mEvents.push_back("press " + std::to_string(code) + " " + std::to_string(x) + "," + std::to_string(y));
    }
    void MouseUpCode(int x, int y, int code) override
    {
        mEvents.push_back("release " + std::to_string(code) + " " + std::to_string(x) + "," + std::to_string(y));
    }
    void GotFocus() override
    {
        Widget::GotFocus();
        mEvents.push_back("focus");
    }
    void LostFocus() override
    {
        Widget::LostFocus();
        mEvents.push_back("unfocus");
    }
    std::string Last() const { return mEvents.empty() ? std::string() : mEvents.back(); }
};

class TestApp : public JorlAppBase {
public:
    // Present times (multimedia time) and the update count at each present.
    std::vector<uint32_t> mPresentTimes;
    std::vector<int> mPresentUpdates;
    // When set, a present waits for the next refresh of this rate on the
    // virtual clock, as a flip does.
    Platform::VirtualClock* mVBlankClock = nullptr;
    int mVBlankRate = 60;

    std::vector<std::string> mLog;
    std::vector<double> mMusicVolumes;
    std::function<void()> mLoadingWork;
    int mNotifications = 0;

    TestApp() : JorlAppBase(std::make_unique<Platform::HeadlessBackend>())
    {
        mCompanyKey = "JorlTest";
        mProductKey = "AppTest";
        mTitle = L"Test";
    }
    // Pictures a test left decoding stop before the application goes, as
    // they do when the main loop ends.
    ~TestApp() override { StopImageBatches(); }

    Platform::HeadlessBackend& Headless() { return static_cast<Platform::HeadlessBackend&>(GetBackend()); }
    Platform::DisplayDriver& Driver() { return *mDisplayDriver; }

    void OnInitStart() override { mLog.push_back("OnInitStart"); }
    void ReadSettings() override
    {
        mLog.push_back("ReadSettings");
        JorlAppBase::ReadSettings();
    }
    void ParseCommandLine() override
    {
        mLog.push_back("ParseCommandLine");
        JorlAppBase::ParseCommandLine();
    }
    // The tests keep their working folder.
    bool OverrideChangeDir(const std::string&) override
    {
        mLog.push_back("OverrideChangeDir");
        return true;
    }
    void OnBeforeMakeWindow() override { mLog.push_back("OnBeforeMakeWindow"); }
    void OnBeforeDisplayReinit() override { mLog.push_back("OnBeforeDisplayReinit"); }
    void OnAfterDisplayReinit() override { mLog.push_back("OnAfterDisplayReinit"); }
    MusicInterface* CreateMusicInterface(Platform::WindowHandle) override
    {
        mLog.push_back("CreateMusicInterface");
        return new RecordingMusic(&mMusicVolumes);
    }
    void OnInitDone() override { mLog.push_back("OnInitDone"); }
    void OnGotFocus() override { mLog.push_back("OnGotFocus"); }
    void OnLostFocus() override { mLog.push_back("OnLostFocus"); }
    void OnShutdownStart() override { mLog.push_back("OnShutdownStart"); }
    void OnCloseRequested() override { mLog.push_back("OnCloseRequested"); }
    void OnLoadingCompleted() override { mLog.push_back("OnLoadingCompleted"); }
    void OnNotifyMessage(Platform::WParam wParam, Platform::LParam lParam) override
    {
        ++mNotifications;
        JorlAppBase::OnNotifyMessage(wParam, lParam);
    }
    void LoadingThreadProc() override
    {
        // A copy: the work may outlive this part of the object, which the
        // base's destructor outlives.
        if (std::function<void()> work = mLoadingWork)
            work();
    }
    void ButtonPressed(int id) override { mLog.push_back("ButtonPressed " + std::to_string(id)); }
    void ButtonClicked(int id) override { mLog.push_back("ButtonClicked " + std::to_string(id)); }

    void Redraw(const Rect* clip, std::span<const Rect> parts = {}) override
    {
        if (mVBlankClock && !mDrawing && !mClosing) {
            uint64_t period = 1'000'000'000ull / uint64_t(mVBlankRate);
            uint64_t now = mVBlankClock->NowNanoseconds();
            mVBlankClock->AdvanceNanoseconds(period - now % period);
        }
        if (!mDrawing && !mClosing) {
            mPresentTimes.push_back(Platform::GetMultimediaTime());
            mPresentUpdates.push_back(mUpdateCount);
        }
        JorlAppBase::Redraw(clip, parts);
    }

    RecordingMusic* Music() { return static_cast<RecordingMusic*>(mMusicInterface); }

    // Index of the first log entry, or -1.
    int LogIndex(const std::string& entry) const
    {
        for (size_t i = 0; i < mLog.size(); ++i) {
            if (mLog[i] == entry)
                return int(i);
        }
        return -1;
    }
};

} // namespace Jorl::Testing
