#pragma once
// An application on the headless window system with a sound manager on the
// null output, started in a private folder that holds "data/sound", and the
// game's audio singletons as new.
#include "engine/app/AppBase.h"
#include "engine/platform/audio/AudioDevice.h"
#include "engine/platform/audio/NullAudioOutput.h"
#include "engine/platform/files/FileSystem.h"
#include "engine/platform/headless/HeadlessBackend.h"
#include "engine/sound/DSoundManager.h"
#include "game/audio/MusicManager.h"
#include "game/audio/SoundBank.h"
#include "tests/engine/platform/TempFolder.h"
#include "tests/engine/sound/SoundTestSupport.h"

#include <functional>
#include <memory>
#include <string>

namespace AudioGameTest {

class Fixture {
public:
    // Makes the application on the backend given; a test may bring an
    // application of its own kind.
    using AppMaker = std::function<std::unique_ptr<Jorl::JorlAppBase>(std::unique_ptr<Jorl::Platform::Backend>)>;

    explicit Fixture(const AppMaker& makeApp = nullptr)
    {
        mOldFolder = Jorl::Platform::CurrentFolder();
        Jorl::Platform::MakeFolderTree(mFolder / "data/sound");
        Jorl::Platform::MakeFolderTree(mFolder / "data/music");
        Jorl::Platform::ChangeFolder(mFolder.Path());
        auto backend = std::make_unique<Jorl::Platform::HeadlessBackend>();
        mBackend = backend.get();
        mApp = makeApp ? makeApp(std::move(backend)) : std::make_unique<Jorl::JorlAppBase>(std::move(backend));
        mApp->mSoundManager = new Jorl::DSoundManager(Jorl::Platform::WindowHandle(1), false);
        SoundBank::GetInstance()->Reset();
        MusicManager::GetInstance()->Reset();
    }
    ~Fixture()
    {
        SoundBank::GetInstance()->Reset();
        MusicManager::GetInstance()->Reset();
        mApp->StopImageBatches();
        mApp.reset();
        Jorl::Platform::ChangeFolder(mOldFolder);
    }

    // Writes a file below the start folder.
    void Write(const std::string& path, const std::string& bytes)
    {
        Jorl::Platform::Testing::WriteWholeFile(mFolder / path, bytes);
    }
    // A short sound "data/sound/<name>.wav" of constant samples.
    void Sound(const std::string& name, int frames = 100, int16_t value = 1000)
    {
        Write("data/sound/" + name + ".wav",
              SoundTest::PcmWav(1, 16, 44100, SoundTest::Bytes16(std::vector<int16_t>(size_t(frames), value))));
    }
    Jorl::DSoundManager& Sounds() { return *static_cast<Jorl::DSoundManager*>(mApp->mSoundManager); }
    std::vector<int16_t> Pull(int frames) { return Sounds().GetDevice()->GetNullOutput()->Pull(frames); }

    Jorl::Platform::Testing::TempFolder mFolder;
    std::string mOldFolder;
    Jorl::Platform::HeadlessBackend* mBackend = nullptr;
    std::unique_ptr<Jorl::JorlAppBase> mApp;
};

} // namespace AudioGameTest
