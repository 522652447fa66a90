// The SDL output on SDL's dummy sound driver: its callback renders the
// mixer on SDL's own thread, so a sound plays to its end by itself; and a
// driver that cannot be opened gives no output.
#include "engine/platform/audio/AudioDevice.h"
#include "engine/platform/audio/Mixer.h"
#include "engine/platform/audio/PcmBuffer.h"
#include "engine/platform/sdl/SdlAudioOutput.h"
#include "engine/platform/sdl/SdlBackend.h"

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

} // namespace
} // namespace Jorl::Platform
