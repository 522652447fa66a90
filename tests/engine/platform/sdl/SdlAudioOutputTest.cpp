// The SDL output on SDL's dummy sound driver: its callback renders the
// mixer on SDL's own thread, so a sound plays to its end by itself; a
// driver that cannot be opened gives no output and leaves the window's
// events flowing; a device that goes away ends every sound.
#include "engine/platform/audio/AudioDevice.h"
#include "engine/platform/audio/Mixer.h"
#include "engine/platform/audio/PcmBuffer.h"
#include "engine/platform/sdl/SdlAudioOutput.h"
#include "engine/platform/sdl/SdlBackend.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <thread>

namespace Jorl::Platform {
namespace {

TEST(SdlAudioOutputTest, TheDummyDriverPlaysASoundToItsEnd)
{
    ASSERT_STREQ(std::getenv("SDL_AUDIODRIVER"), "dummy");
    auto mixer = std::make_shared<Mixer>();
    std::unique_ptr<SdlAudioOutput> output = SdlAudioOutput::Open(*mixer);
    ASSERT_NE(output, nullptr);
    // A tenth of a second.
    Voice voice = mixer->CreateVoice(PcmBuffer::Make({1, 8, 8000}, std::vector<uint8_t>(800, 200)));
    voice.Play(false);
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (voice.IsPlaying() && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    EXPECT_FALSE(voice.IsPlaying());
    output.reset();
    voice.Reset();
    EXPECT_EQ(mixer->CountVoices(), 0);
}

TEST(SdlAudioOutputTest, ADriverThatCannotOpenGivesNoDevice)
{
    ASSERT_EQ(setenv("SDL_AUDIODRIVER", "no-such-driver", 1), 0);
    std::string error;
    std::unique_ptr<SdlBackend> backend = SdlBackend::Create(error);
    ASSERT_NE(backend, nullptr) << error;
    AudioSystem audio(*backend);
    EXPECT_EQ(audio.OpenDevice(), nullptr);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    std::shared_ptr<AudioDevice> device = audio.OpenDevice();
    ASSERT_NE(device, nullptr) << "the system opens the backend's output";
    EXPECT_EQ(device->GetNullOutput(), nullptr);
}

TEST(SdlAudioOutputTest, ADeviceThatWillNotOpenLeavesTheWindowsEventsRunning)
{
    // The disk driver starts, then cannot open its file: the failure comes
    // after SDL's audio subsystem was taken, which must be given back
    // exactly once. One release too many stops SDL's events as well, and
    // the window then never hears of a click, a key or its close box.
    ASSERT_EQ(setenv("SDL_AUDIODRIVER", "disk", 1), 0);
    ASSERT_EQ(setenv("SDL_DISKAUDIOFILE", "/nonexistent-folder/sound.raw", 1), 0);
    std::string error;
    std::unique_ptr<SdlBackend> backend = SdlBackend::Create(error);
    ASSERT_NE(backend, nullptr) << error;
    {
        AudioSystem audio(*backend);
        for (int i = 0; i < 2; ++i) // the sound effects and the music each ask
            EXPECT_EQ(audio.OpenDevice(), nullptr);
    }
    EXPECT_NE(SDL_WasInit(SDL_INIT_EVENTS), 0u);
    EXPECT_EQ(SDL_WasInit(SDL_INIT_AUDIO), 0u);
    SDL_Event pushed{};
    pushed.type = SDL_USEREVENT;
    EXPECT_EQ(SDL_PushEvent(&pushed), 1);
    SDL_Event got{};
    EXPECT_EQ(SDL_PollEvent(&got), 1);
    unsetenv("SDL_DISKAUDIOFILE");
    setenv("SDL_AUDIODRIVER", "dummy", 1);
}

TEST(SdlAudioOutputTest, ALostDeviceEndsEverySoundAsNoDeviceWould)
{
    ASSERT_STREQ(std::getenv("SDL_AUDIODRIVER"), "dummy");
    std::string error;
    std::unique_ptr<SdlBackend> backend = SdlBackend::Create(error);
    ASSERT_NE(backend, nullptr) << error;
    auto mixer = std::make_shared<Mixer>();
    std::unique_ptr<SdlAudioOutput> output = SdlAudioOutput::Open(*mixer);
    ASSERT_NE(output, nullptr);
    // A looping voice never ends by itself; whoever waits for it would
    // wait for ever once nothing renders any more.
    Voice voice = mixer->CreateVoice(PcmBuffer::Make({1, 8, 8000}, std::vector<uint8_t>(800, 200)));
    voice.Play(true);
    EXPECT_TRUE(voice.IsPlaying());
    // SDL's own word that the device went away, through the window's events.
    SDL_Event removed{};
    removed.type = SDL_AUDIODEVICEREMOVED;
    removed.adevice.which = output->DeviceId();
    removed.adevice.iscapture = 0;
    ASSERT_EQ(SDL_PushEvent(&removed), 1);
    Message message;
    while (backend->PeekMessage(message)) {
    }
    EXPECT_FALSE(voice.IsPlaying());
    voice.Play(false);
    EXPECT_FALSE(voice.IsPlaying());
    output.reset();
    voice.Reset();
}

} // namespace
} // namespace Jorl::Platform
