#pragma once
// The engine's application object: one per process, reached through gApp.
// It owns the window system backend, the main and invisible windows, the
// display device, the widget manager, the sound manager and the music
// interface; it runs the timed main loop with its deferred input, the
// loading and cursor threads, the dialogs and message boxes, and the
// shutdown. A game derives from it, sets its identity in its constructor
// and overrides the hooks.
//
// Threads: everything runs on the main thread except what is marked. The
// loading thread runs LoadingThreadProc and may create images, show boxes
// (they are handed to the main thread) and request a shutdown; the cursor
// thread follows the mouse. The flags they share are atomic.
#include "engine/crash/CrashApp.h"
#include "engine/app/DemoFile.h"
#include "engine/app/DemoState.h"
#include "engine/app/ImageBatch.h"
#include "engine/crash/DemoChannel.h"
#include "engine/display/DisplayHost.h"
#include "engine/font/FontHost.h"
#include "engine/image/SharedImage.h"
#include "engine/platform/window/Backend.h"
#include "engine/platform/window/Messages.h"
#include "engine/platform/system/Threads.h"
#include "engine/sound/SoundHost.h"
#include "engine/util/Buffer.h"
#include "engine/util/CriticalSection.h"
#include "engine/util/Geometry.h"
#include "engine/util/Ratio.h"
#include "engine/widget/ButtonListener.h"
#include "engine/widget/DialogListener.h"
#include "engine/widget/WidgetHost.h"

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <list>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <utility>
#include <span>
#include <vector>

namespace Jorl {

namespace Platform {
class AudioSystem;
class DisplayDriver;
class SettingsStore;
class SingleInstance;
}

class DDImage;
class DDInterface;
class DemoDialog;
class Dialog;
class Font;
class Image;
struct ImageMemory;
class MemoryImage;
class MusicInterface;
class ResourceManager;
class RunProbe;
class RunProbeGame;
class SoundManager;
class Widget;
class WidgetManager;

// Display start-up results (named by the display device).
inline constexpr int kDisplayResultOk = 0;
inline constexpr int kDisplayResultExclusiveFail = 4;
inline constexpr int kDisplayResultDisplayChangeFail = 5;
inline constexpr int kDisplayResultInvalidColorDepth = 6;
inline constexpr int kDisplayResult3DFail = 7;

// Id of the main window's timer.
inline constexpr uintptr_t kFrameTimerId = 100;
inline constexpr int kCursorImageCount = 21;

class JorlAppBase : public ButtonListener,
                    public DialogListener,
                    public DisplayHost,
                    public CrashApp,
                    public DemoChannel,
                    public SoundHost,
                    public FontHost,
                    public WidgetHost {
public:
    // --- Identity and start-up ---
    std::string mCompanyName;
    std::string mCompanyKey;
    std::string mProductKey = "Product";
    std::string mProductVersion;
    std::wstring mTitle = L"JorlApp";
    std::string mProgramFolder;
    int mRandomSeed = 0;
    int mWidth = 1024;
    int mHeight = 768;
    int mPreferredX = -1;
    int mPreferredY = -1;
    double mMusicVolume = 0.85;
    double mSfxVolume = 0.85;
    bool mNoSound = false;
    bool mUseFMod = false;
    bool mCommandLineDone = false;
    bool mSingleInstance = true;
    std::unique_ptr<Platform::SingleInstance> mInstanceMutex;
    uint32_t mNotifyMessage = 0;
    std::map<std::string, std::wstring> mStringTable;
    std::atomic<uint32_t> mMainThreadId{0};
    std::atomic<bool> mClosing{false};
    bool mExitLoops = false;
    bool mWindowed = true;
    bool mWindowIsWindowed = true;
    bool mDesktopFullScreen = false;
    bool mForcedFullScreen = false;
    bool mFullScreenFailed = false;
    bool mInitialised = false;
    uint32_t mLoadTime = 0;
    Platform::WindowHandle mMainWindow = Platform::kNoWindow;
    Platform::WindowHandle mInvisibleWindow = Platform::kNoWindow;
    bool mScreenSaverMode = false;
    // Made by Init before the cursor thread starts and deleted after it has
    // ended, so that thread reads it freely.
    DDInterface* mDisplay = nullptr;
    WidgetManager* mWidgetManager = nullptr;
    // Resource lists; the game never uses them.
    ResourceManager* mResourceManager = nullptr;
    SoundManager* mSoundManager = nullptr;
    MusicInterface* mMusicInterface = nullptr;
    int mMuteCount = 0;
    int mAutoMuteCount = 0;
    bool mMuteWhenMinimised = true;
    int mFrameTime = 10;
    double mSpeedFactor = 1.0;
    bool mRefreshLockedUpdates = false;
    int mRefreshRate = 100;
    bool mWaitForVSync = false;
    bool mSoftVSyncInWindow = true;
    bool mActive = true;
    bool mMinimised = false;
    bool mCustomCursors = false;
    int mCursorType = 0;
    // A cursor type asked for off the main thread, applied by the main loop; -1 for none.
    std::atomic<int> mPendingCursorType{-1};
    Image* mCursorImages[kCursorImageCount] = {};
    bool mAutoStartLoadingThread = true;
    std::atomic<bool> mLoadingThreadStarted{false};
    std::atomic<bool> mLoadingDone{false};
    std::atomic<bool> mLoadingCompleted{false};
    std::atomic<bool> mLoadingRunning{false};
    std::atomic<bool> mShutdownRequested{false};
    std::atomic<bool> mCursorThreadAlive{false};
    // No cursor thread could be started: the main loop does its work.
    bool mCursorOnMainLoop = false;
    bool mUnicodeWindows = true;
    bool mDrawInVideoMemory = false;
    Ratio mAspectRatio{4, 3};
    // What the display device reads when it starts.
    int mFullScreenBitDepth = 32;
    bool mTest3D = true;
    bool mAutoEnable3D = false;
    int mMinVidMemory3D = 6;
    int mRecVidMemory3D = 14;
    bool mPageFlipping = true;
    // What the widgets read: the system caret is driven on tablet machines
    // only; typed characters up to 255 are accepted; saturating additive sums.
    bool mCaretMode = false;
    bool mHighCharacters = true;
    uint8_t mAdditiveClamp[512] = {};

    // --- Screen modes and cursor ---
    bool mThreeDChanged = false;
    int mOverrideCursor = -1;
    bool mSystemCursorShown = true;
    bool mMouseInWindow = false;
    Rect mViewRect;
    uint32_t mLastDisplayReinitTime = 0;
    // The display's refresh period as the cursor thread reads it.
    std::atomic<int> mMsPerRefresh{10};
    // The display shows a software-cursor picture: only then does the
    // cursor thread follow the mouse every 10 ms; otherwise it waits to be
    // woken (or for a while). The pointer moved since the thread last
    // looked: it waits for this while the pointer is still.
    std::atomic<bool> mCursorPictureSet{false};
    std::atomic<bool> mCursorMoved{false};
    std::mutex mCursorWakeMutex;
    std::condition_variable mCursorWake;

    // --- Main loop and pacing ---
    bool mVsyncBroken = false;
    int mVsyncCheckCount = 0;
    uint32_t mVsyncCheckTime = 0;
    int mVsyncFastRuns = 0;
    int mPacingState = 0;
    int mLoopDepth = 0;
    int mUpdateCount = 0;
    int mUpdatesSinceDraw = 0;
    double mTimeAccumulator = 0.0;
    uint32_t mLastAccumulateTime = 0;
    double mUpdateFraction = 0.0;
    int mPauseTimer = 0;
    bool mUpdatePending = true;
    bool mDrawing = false;
    bool mDrawSkipped = false;
    bool mForceRedraw = false;
    uint32_t mLastPresentTime = 0;
    std::atomic<uint32_t> mNextPresentTime{0};
    int mLastPresentDuration = 0;
    std::atomic<int> mDrawCount{0};
    int mDrawTimeTotal = 0;
    int mSleepCount = 0;
    // Draws in a row that found nothing to draw since the last message
    // handed out (but the timer's): a screen at rest lets the loop wake
    // less often (UpdatesPerWake).
    int mStillDraws = 0;
    // A frame was drawn and not shown: the next is shown whole.
    bool mUnshownDraw = false;
    std::vector<Rect> mPresentParts; // kept between frames for its storage
    int mStepMode = 0;
    std::vector<std::pair<int, Widget*>> mDeferredDeletions;
    bool mInMainLoop = false;
    uint32_t mRunStartTime = 0;

    // --- Window procedure and deferred messages ---
    std::deque<Platform::Message> mDeferredMessages;
    bool mMinimisedForDrawing = false;
    bool mWindowDisabled = false;
    bool mHasFocus = true;
    bool mCtrlDown = false;
    bool mAltDown = false;
    bool mDebugKeysEnabled = false;
    std::atomic<bool> mCrashing{false};
    bool mPopupOpen = false;
    int mMouseX = 0;
    int mMouseY = 0;
    uint32_t mLastTimerTick = 0;
    uint32_t mTimerResumeTick = 0;
    uint32_t mLastInputTime = 0;
    // The user's session is ending: nobody is left to answer a question.
    bool mSessionEnding = false;
    bool mUrlOpenPending = false;
    bool mUrlShutdownAfter = false;
    std::string mOpenedUrl;
    uint32_t mUrlOpenTime = 0;

    // --- Demo recording and playback ---
    DemoState mDemo;

    // --- Images (guarded by the display lock) ---
    std::set<MemoryImage*> mMemoryImages;
    std::map<std::pair<std::string, std::string>, SharedImageEntry> mSharedImages;
    std::atomic<bool> mSharedImageCleanupDue{false};
    // A second thread asking for an entry that another is still making
    // waits here for its image (SharedImageEntry::mLoaded).
    std::mutex mSharedImageLoadMutex;
    std::condition_variable mSharedImageLoaded;
    // Batches of pictures decoding beside the main loop (ImageBatch): the
    // live ones, for stopping them all at exit, and how many still decode.
    std::mutex mImageBatchesMutex;
    std::set<ImageBatch*> mImageBatches;
    std::atomic<int> mImageBatchesRunning{0};
    // Given up while still decoding; deleted once they have ended.
    std::vector<std::unique_ptr<ImageBatch>> mAbandonedImageBatches;

    // --- Dialogs ---
    std::map<int, Dialog*> mDialogMap;
    std::list<Dialog*> mDialogList;

    // --- Debug overlays ---
    bool mShowFps = false;
    int mFpsOverlayKind = 0;
    // When set, the text font of every overlay and playback dialog in place
    // of their own; not owned.
    Font* mOverlayFont = nullptr;
    // Made on first use: the frame-rate (or mouse position) picture.
    DDImage* mFpsImage = nullptr;
    uint32_t mFpsTimerStart = 0;
    int mFpsFrameCount = 0;
    int mFpsValue = 0;
    bool mFpsRestart = false;
    // The idle check's reading of the system screen saver.
    uint32_t mScreenSaverReadTime = 0;
    bool mScreenSaverReadOnce = false;
    bool mScreenSaverEnabled = false;
    int mIdleLimit = 0;

    // --- Settings ---
    std::string mRegistryKey;
    // Made by GetSettingsStore; a test may put its own in first.
    std::unique_ptr<Platform::SettingsStore> mSettingsStore;
    bool mSettingsRead = false;
    // "InProgress" read 1 at start: the previous run did not end through
    // WriteSettings.
    bool mPreviousRunUnfinished = false;
    int mLoadingProgress = 0;
    int mLoadingTotal = 0;

    // The program's arguments after its name, as main received them.
    std::vector<std::string> mCommandLineArgs;
    // The end-to-end tests' hook; null unless their variable is set.
    std::unique_ptr<RunProbe> mRunProbe;
    // What the game adds to the probe's lines and how it finds its objects;
    // registered by the game's application object.
    std::unique_ptr<RunProbeGame> mRunProbeGame;

    explicit JorlAppBase(std::unique_ptr<Platform::Backend> backend);
    JorlAppBase(const JorlAppBase&) = delete;
    JorlAppBase& operator=(const JorlAppBase&) = delete;

    // Virtual operations, in their fixed order after the button listener's.
    virtual bool ProcessTimedStep(bool allowSleep);
    // This step is paced by the display's refresh: each present waits for
    // its vertical blank.
    bool RefreshLocked() const;
    // The updates the loop lets fall due before it wakes: one, or a few
    // once the screen rests (nothing drawn for a while, no input).
    int UpdatesPerWake(double stepLength);
    virtual void UpdateFrame();
    virtual bool TryUpdateFrame();
    virtual void UpdateFrameFraction(float fraction);
    virtual void MakeWindow();
    virtual void UpdateCursor();
    virtual void RefreshAllImages();
    virtual void DropAllImageDisplayData();
    virtual void ReleaseAllImageTextures();
    virtual void OnLoadingCompleted();
    virtual ~JorlAppBase();
    virtual MusicInterface* CreateMusicInterface(Platform::WindowHandle window);
    virtual void OnInitDone();
    virtual void OnShutdownStart();
    virtual void OnRunDone();
    // Runs on the loading thread.
    virtual void LoadingThreadProc();
    virtual void WriteSettings();
    virtual void ReadSettings();
    virtual Dialog* NewDialog(int id, bool isModal, const std::wstring& header, const std::wstring& body,
                              const std::wstring& footer, int buttonMode);
    virtual void OnBeforeMakeWindow();
    virtual void BeginPopup();
    virtual void EndPopup();
    // Any thread: a box raised off the main thread is shown by the main thread.
    virtual int ShowMessageBox(const std::wstring& text, const std::wstring& caption, uint32_t flags);
    virtual int ShowMessageBoxNarrow(const std::string& text, const std::string& caption, uint32_t flags);
    void ShowFatalErrorBox(const std::wstring& text) override;
    virtual void ShowFatalErrorBoxNarrow(const std::string& text);
    virtual void LogScreenSaverError(const std::string& text);
    virtual void DeferWidgetDeletion(Widget* widget);
    virtual void OnOpenUrlFailed(const std::string& url);
    virtual void OnOpenUrlSucceeded(const std::string& url);
    virtual bool OpenUrl(const std::string& url, bool shutdownAfter);
    virtual std::string GetProductVersion(const std::string& path);
    void PrepareForCrashReport() override;
    std::string GetCrashInfoText() override;
    void AddCrashReportFields(std::map<std::string, std::string>& fields) override;
    // Any thread: off the main thread it only requests the shutdown.
    virtual void Shutdown();
    virtual void ParseCommandLine();
    virtual void ParseCommandLineText(const std::string& text);
    virtual void HandleCommandLineParam(const std::string& name, const std::string& value);
    virtual void OnNotifyMessage(Platform::WParam wParam, Platform::LParam lParam);
    virtual void HandleSecondInstance();
    // This copy holds the single-instance lock: no other copy of the
    // product runs on its files. False only where the game lets copies run
    // side by side: a copy that cannot take the lock does not start.
    bool HoldsInstanceLock() const;
    virtual void Run();
    virtual void Init();
    virtual void OnBeforeDisplayReinit();
    virtual void OnAfterDisplayReinit();
    virtual bool OverrideChangeDir(const std::string& folder);
    virtual void PlaySampleWithPan(int soundId, int pan);
    virtual void PlaySample(int soundId);
    virtual double GetMasterVolume();
    virtual double GetMusicVolume();
    virtual double GetSfxVolume();
    virtual bool IsMuted();
    virtual void SetMasterVolume(double volume);
    virtual void SetMusicVolume(double volume);
    virtual void SetSfxVolume(double volume);
    virtual void Mute(bool automatic);
    virtual void Unmute(bool automatic);
    virtual double GetLoadingProgress();
    // A picture file as a new display image (the caller owns it), or null
    // when no reader can decode it; GetImage also looks for a separate alpha
    // image. Any thread.
    virtual DDImage* GetImage(const std::string& path, bool scanAlpha);
    virtual DDImage* GetImageEx(const std::string& path, bool scanAlpha, bool searchAlphaImage);
    // One picture file in both forms from one decoding: as GetImageEx gives
    // it without and with the separate alpha image (either null where that
    // would be). The caller owns both. Any thread.
    struct ImageForms {
        DDImage* plain = nullptr;
        DDImage* withAlphaFile = nullptr;
    };
    ImageForms GetImageForms(const std::string& path, bool scanAlpha);
    // GetImage of each path, decoded side by side on a few threads besides
    // the calling one; the images (null where none could be read) in the
    // order of the paths. For pictures wanted together that no loading step
    // must wait for. With `stop` (a batch decoded beside the running main
    // loop, ImageBatch) one core is left to the main loop, and no picture
    // is begun once it is set: those not begun stay null.
    std::vector<DDImage*> GetImages(const std::vector<std::string>& paths, bool scanAlpha,
                                    const std::atomic<bool>* stop = nullptr);
    // Main thread: takes a batch given up before it was taken; it is
    // stopped at once and deleted, with its pictures, once its threads have
    // ended, without waiting for them here.
    void AbandonImageBatch(std::unique_ptr<ImageBatch> batch);
    // Main thread, where one screen gives way to another: the drawing forms
    // of the images not drawn since the last call go (MemoryImage::
    // DropIdleForms), so those of a screen left behind are not kept for
    // good; they are made again if it shows again.
    void DropIdleImageForms();
    // Any thread, not holding the display lock. Names and variants are
    // compared without letter case; a name starting with '!' gives an empty
    // image for the caller to fill (in `finish`, when other threads may ask
    // for it too). The picture is read once: a thread asking while another
    // makes it waits until the maker's `finish` has run. A making that
    // fails (the finish refuses, or anything throws) hands everyone a null
    // image; the maker also gets the exception. A failed entry stays, null,
    // until its last handle goes and the table is next cleaned up; then an
    // ask reads the file again.
    SharedImageHandle GetSharedImage(const std::string& name, const std::string& variant, bool* isNew,
                                     const SharedImageFinish& finish = {}) override;
    // Runs `change` on the handle's shared picture, when it has one, under
    // the lock the table is kept under: a holder's own treatment of a
    // picture others share, after its making (a resource record's cels and
    // flags). Any thread.
    void ChangeSharedImage(const SharedImageHandle& handle, const std::function<void(MemoryImage& image)>& change);
    virtual void SwitchScreenMode(bool windowed, bool use3D, bool force);
    virtual void SetWindowedMode(bool windowed);
    virtual void ReapplyScreenMode();
    virtual void SetDrawInVideoMemory(bool on);
    virtual Dialog* ShowDialog(int id, bool isModal, const std::wstring& header, const std::wstring& body,
                               const std::wstring& footer, int buttonMode);
    virtual Dialog* GetDialog(int id);
    virtual void AddDialog(Dialog* dialog);
    virtual void AddDialogWithId(int id, Dialog* dialog);
    virtual void KillDialog(Dialog* dialog);
    bool KillDialogById(int id) override;
    virtual bool KillDialogEx(int id, bool removeWidget, bool deleteDialog);
    virtual int GetDialogCount();
    virtual void OnModalDialogAdded();
    virtual void OnModalDialogRemoved();
    virtual void OnGotFocus();
    virtual void OnLostFocus();
    virtual bool IsAltKeyUsed(Platform::WParam character);
    virtual bool DebugKeyDown(int key);
    virtual bool InterceptKeyDown(int key, bool ctrlDown, bool altDown);
    virtual void OnCloseRequested();
    void OnNew3DTestResults() override;
    std::string GetCrashUploadFile() override;
    virtual bool SpareHook(int first, int second);
    virtual bool DrawFrame();
    // `parts`: where a frame drawn in part changed, within the clip. An
    // empty clip: nothing was drawn since the last frame shown.
    virtual void Redraw(const Rect* clip, std::span<const Rect> parts = {});
    virtual void OnInitStart();
    virtual void MainLoop();
    bool LoopStep(bool* updated) override;
    virtual bool LoopUntilUpdate();
    virtual bool CanRestoreWindow();

    // DialogListener: the first button of dialog d becomes button d + 2000,
    // the second d + 3000.
    void DialogButtonPressed(int dialogId, int buttonId) override;
    void DialogButtonClicked(int dialogId, int buttonId) override;

    // ImageRegistry: memory images join and leave from any thread.
    void AddMemoryImage(MemoryImage* image) override;
    void RemoveMemoryImage(MemoryImage* image) override;
    void ReleaseImageTextures(MemoryImage* image) override;
    bool Is3DAccelerated() override;
    const uint8_t* GetAdditiveClampTable() override { return mAdditiveClamp; }
    NativeDisplay* GetNativeDisplay() override;
    bool ReadTextureIntoBits(MemoryImage* image) override;
    void SetSharedImageCleanupDue() override;

    // WidgetHost: what the widget toolkit asks of the application.
    // The game's cursor picture over the widgets; the base draws none.
    void DrawCursor(Graphics* graphics) override;
    int GetLoopDepth() override { return mLoopDepth; }
    DialogListener* GetDialogListener() override { return this; }
    bool IsCaretMode() override { return mCaretMode; }
    bool AcceptsHighCharacters() override { return mHighCharacters; }

    // SoundHost: the sound output shared by the sound manager and the
    // music, and the end of the program on a fatal sound error (a box with
    // no owner, then a failure exit code).
    Platform::AudioSystem* GetAudioSystem() override;
    void ExitOnSoundError(const std::wstring& text, const std::wstring& caption) override;

    // DisplayHost: what the display device reads of the application.
    Platform::DisplayDriver* GetDisplayDriver() override;
    DDInterface* GetDisplay() override;
    int GetWidth() override;
    int GetHeight() override;
    Ratio GetAspectRatio() override;
    int GetFullScreenBitDepth() override;
    bool IsPageFlipping() override;
    bool IsPopupOpen() override;
    void SetVSyncBroken() override;
    bool IsTest3DOn() override;
    bool IsAutoEnable3DOn() override;
    int GetMinVidMemory3D() override;
    int GetRecVidMemory3D() override;
    // The user's settings file ("<config home>/jorl/settings.dat"), opened on
    // first use; kept in memory when there is no home folder.
    Platform::SettingsStore* GetSettingsStore() override;
    std::string GetRegistryKey() override;
    bool IsPlayingDemo() override;
    bool WriteSettingString(const std::string& name, const std::string& value) override;
    void DemoSyncString(std::string& text) override;
    void DemoSyncBool(bool& value) override;

    // CrashApp: what the crash report asks of the application.
    std::string GetProductName() override;
    std::string GetProductVersion() override;
    // A whole file (archive-aware) into the buffer; false when it cannot be read.
    bool ReadBufferFromFile(const std::string& path, Buffer& buffer, bool noDemoSync) override;

    // --- Images, sound and clipboard ---
    void PurgeSharedImages();
    // Deletes the given-up batches that have ended (all of them, waiting,
    // with `all`).
    void ReapImageBatches(bool all);
    // Stops every batch and waits until none decodes: nothing may read
    // files or make images once the process begins to end.
    void StopImageBatches();
    size_t GetMemoryImageCount();
    // The memory of every image, by the forms they hold, summed.
    ImageMemory MeasureImageMemory();
    // A new display image holding the rectangle of the image (or all of it).
    DDImage* CopyImageRect(Image* image, const Rect& rect);
    DDImage* CopyImage(Image* image);
    void CopyToClipboard(const std::string& text) override;
    std::string GetClipboardText() override;

    // --- Engine texts ---
    void SetString(const std::string& id, const std::wstring& text);
    std::wstring GetString(const std::string& id, const std::wstring& defaultText) const;

    // --- Window and display ---
    int ReinitDisplay();
    void Set3DAcceleration(bool on, bool restart);
    bool Is3DTestPassed();
    bool Is3DTestClean();
    void UpdateRefreshRate();
    void SetCursor(int type) override;
    void EnableCustomCursors(bool on);
    // Whether the layer shows a system cursor for the current state.
    Platform::Backend& GetBackend() { return *mBackend; }

    // --- Loop ---
    void UpdateTimeAccumulator();
    void ProcessTimedDeletions();
    void ResetFrameTiming(bool pause);

    // --- Threads ---
    void StartLoadingThread();
    void StartCursorThread();
    void CursorThreadProc();
    // Has the cursor thread look again at once (a picture, a move, the end).
    void WakeCursorThread();
    // Where the mouse is: the system's pointer, or the recorded one while a
    // demo plays.
    Point CursorPosition();
    void WaitForLoadingThread();
    bool IsMainThread() const;

    // --- Window procedure ---
    // The procedure of both window classes.
    static Platform::LResult WndProc(Platform::WindowHandle window, uint32_t message, Platform::WParam wParam,
                                     Platform::LParam lParam);
    Platform::LResult HandleWindowMessage(Platform::WindowHandle window, uint32_t message, Platform::WParam wParam,
                                          Platform::LParam lParam);
    // With onlyOne, handles one queued message; otherwise empties the queue.
    // True when messages remain.
    bool ProcessDeferredMessages(bool onlyOne);
    void UpdateFocus();
    void ClearKeysDown();

    // --- Demo recording and playback ---
    // Applies the input records due at the current update (playing).
    void PlayDemoCommands();
    // Reads mDemo.mFileName; false with the error text to show.
    bool ReadDemoHeader(std::string& error);
    // Writes the file when recording; nothing otherwise.
    void WriteDemoFile() override;
    void WriteDemoRecordHeader() override;
    bool ReadDemoRecordHeader() override;
    // A played mouse move, to the widgets and the application's position.
    void PlayMouseMove();
    // Outside data passes through the demo: recorded while recording,
    // replaced by the recorded data while playing. Main thread.
    void SyncDemoBuffer(Buffer& buffer);
    void SyncDemoString(std::string& text);
    void SyncDemoBool(bool& flag);
    // A character typed while a demo plays: the playback keys.
    void DemoPlaybackKey(Platform::WParam character);
    void ToggleDemoSound();
    // The playback's two dialogs, modal over the game.
    void ShowDemoMarkerList();
    void ShowDemoJumpDialog();

    // DemoChannel: what the readers below the application base use.
    bool IsRecordingDemo() override { return mDemo.mRecording; }
    Buffer& GetDemoBuffer() override { return mDemo.mBuffer; }
    bool IsDemoShortRecord() override { return mDemo.mShortRecord; }
    int GetDemoCommand() override { return mDemo.mCommand; }
    void ConsumeDemoRecord() override { mDemo.mNeedHeader = true; }
    std::string GetDemoFileName() override { return mDemo.mFileName; }
    void StopDemo() override;

    // --- Settings (the registry's stand-in) ---
    // The store GetSettingsStore answers from now on.
    void SetSettingsStore(std::unique_ptr<Platform::SettingsStore> store);
    // Values under "SOFTWARE\<registry key>"; a name "a\b" is the value b
    // of the sub-key a. All give false at once while the key is empty, and
    // take part in demo recording and playback.
    bool RegistryWriteValue(const std::string& name, uint32_t type, const void* data, uint32_t size);
    bool RegistryWriteString(const std::string& name, const std::string& value);
    bool RegistryWriteInteger(const std::string& name, int value);
    bool RegistryWriteBoolean(const std::string& name, bool value);
    void RegistryEraseValue(const std::wstring& name);
    // `size` holds the buffer's capacity and comes back as the value's length.
    bool RegistryReadValue(const std::string& name, uint32_t& type, void* data, uint32_t& size);
    bool RegistryRead(const std::string& name, uint32_t& type, void* data, uint32_t& size);
    // True only for a 32-bit value; the out value changes only then.
    bool RegistryReadInteger(const std::string& name, int& value);
    bool RegistryReadBoolean(const std::string& name, bool& value);

    // --- Developer tools ---
    // The screen image's pixels, opaque, row by row; false without a screen.
    bool ReadScreenPixels(std::vector<uint32_t>& pixels, int& width, int& height);
    // The screen's surface as it stands, word for word in its own format (a
    // 3-D frame brought back first), and written back so; false without a
    // screen or, writing, for bytes of another size.
    bool CopyScreenSurface(std::vector<uint8_t>& bytes);
    bool RestoreScreenSurface(const std::vector<uint8_t>& bytes);
    void ShowVideoStats();
    void TakeScreenshot();
    void DumpImages();
    // Redraw their overlay picture; the draw step blits them.
    void DrawFpsOverlay();
    void DrawMousePosOverlay(int x, int y);
    void DrawDemoClockOverlay();
    // Each overlay (0 frame rate, 1 mouse position, 2 demo clock) and the
    // playback dialogs have their own 8-point system font, made at first use
    // and kept to the end of the process.
    Font* OverlayFont(int overlay);
    Font* DemoDialogFont();

    // --- Shutdown ---
    [[noreturn]] void Exit(int code);
    void RestoreDesktop();

    // Shows the boxes other threads raised; the main loop calls it.
    void ServePendingBoxes();

protected:
    // The default window procedure of the layer for a message.
    Platform::LResult DefaultProcessing(Platform::WindowHandle window, uint32_t message, Platform::WParam wParam,
                                        Platform::LParam lParam);
    void HandleDeferredMessage(const Platform::Message& message);
    void TimerStep();
    void FailDisplay(int result);
    bool FitsDesktop() const;
    void ApplyDesktopFullScreen();
    void RecordDeferredMessage(const Platform::Message& message);
    void ReadDemoFirstRecord();
    void RecordRefreshRate();
    void RecordLoadingCompleted();
    void RecordMouseInWindow(bool inside);
    void ApplyDrawInVideoMemory(bool on);
    void CheckScreenSaverIdle(uint32_t now);
    // Runs a playback dialog modally over the last frame.
    void RunDemoDialog(DemoDialog& dialog);
    // The overlays into the screen image, after the widgets.
    void DrawOverlays();
    DDImage* MakeOverlayImage(Font* font);
    void DeleteOverlays();
    // The key path and value name of a registry value name.
    void SplitRegistryName(const std::string& name, std::string& keyPath, std::string& valueName) const;
    // A new empty image that can live on the display.
    DDImage* NewScreenImage();
    void ReleaseDisplayTextures(MemoryImage* image);
    bool ReadDisplayTextures(MemoryImage* image);
    void OpenArchive(const std::string& name);
    std::wstring HardwareQuestionCaption() const;
    int AskWithoutOwner(const std::wstring& text, const std::wstring& caption, uint32_t flags);
    void DeleteSharedImages();
    bool DisplayRenderTargetFailed();

    // The display device as the base uses it; one place to meet it.
    void CreateDisplay();
    void DeleteDisplay();
    // Starts (or restarts) the display on the main window; a start-up result.
    int StartDisplay();
    // Presents the last frame; false when the display's surfaces were lost.
    bool PresentFrame(const Rect* clip, std::span<const Rect> parts = {});
    // The result's name, a blank and the display's last error text.
    std::string DisplayFailureText(int result);
    int DisplayWidth();
    int DisplayHeight();
    int DisplayDrawWidth();
    int DisplayDrawHeight();
    Rect DisplaySourceRect();
    int DisplayRefreshRate();
    int DisplayMsPerRefresh();
    bool DisplayIs3D();
    // False where the platform refuses the display a 3-D device in the main
    // window outright (recorded as a failed 3-D start).
    bool DisplayCanStart3D();
    void SetDisplay3D(bool on);
    bool DisplayTestedFresh();
    // True when the picture changed.
    bool SetDisplayCursorImage(Image* image);
    void MoveDisplayCursor(int x, int y);
    void StoreDisplayCursorPosition(int x, int y);
    Point DisplayLastCursorPosition();
    // The display draws a cursor picture of its own into each present.
    bool DisplayHasCursorPicture();
    bool DisplaySetPresentVSync(bool on);
    Image* DisplayScreenImage();
    bool DisplayInExclusiveMode();
    void ShowSystemSurface();
    // The lock shared with the loading and cursor threads.
    CriticalSection& DisplayLock();
    void RestoreDisplayMode();
    void ClearDisplayRenderTargetFailure();

    std::unique_ptr<Platform::Backend> mBackend;
    // The display layer over the backend's windows; goes before the backend.
    std::unique_ptr<Platform::DisplayDriver> mDisplayDriver;
    // The sound side of the backend; goes before the backend.
    std::unique_ptr<Platform::AudioSystem> mAudioSystem;

private:
    struct PendingBox;
    int RunBox(const std::wstring& text, const std::wstring& caption, uint32_t flags, bool fatal);
    int ShowBoxHere(const std::wstring& text, const std::wstring& caption, uint32_t flags, bool fatal);
    void JoinThreadsForExit();
    // Gives a made shared entry its image (null when the making failed) and
    // wakes the threads waiting for it.
    void PublishSharedImage(SharedImageEntry& entry, MemoryImage* image);

    Platform::Thread mLoadingThread;
    Platform::Thread mCursorThread;
    std::mutex mPendingBoxesMutex;
    std::deque<std::shared_ptr<PendingBox>> mPendingBoxes;
    bool mScreenSaverLogFirstWrite = true;
    // Stands for the display lock while there is no display device.
    CriticalSection mNoDisplayLock;
};

// The one application object; set by its constructor, cleared by its destructor.
extern JorlAppBase* gApp;

// Process-wide states of the frame pacer.
extern bool gIdle;
extern bool gDisplayLost;
extern uint32_t gLastIdleCheck;
extern uint32_t gLastDisplayRecovery;
extern uint32_t gFastForwardDrawTime;

// A demo file name is absolute when it starts at the root, or is written
// as a drive path (its second character ':' or its third '\\').
bool IsRelativeDemoName(const std::string& name);

// Scans "<folder>/<prefix><n>.dmo" files: the highest n, 0 for none; with
// deleteOldest, and at least `keep` files, the lowest-numbered one is deleted.
int ScanNumberedDemoFiles(const std::string& folder, const std::string& prefix, int keep, bool deleteOldest);

} // namespace Jorl
