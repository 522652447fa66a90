// The mixer's cost for 32 looping voices with pitch and pan, one second of
// 44100 Hz stereo per iteration, beside SDL's own SDL_MixAudioFormat mixing
// the same 32 voices. SDL cannot change a voice's pitch or pan, so its
// voices are handed over already at the output rate and panned: it does
// less of the work, so the two outputs are not compared and the target is
// below 1. The share of one core is the time per second of sound.
#include "bench/Harness.h"
#include "engine/platform/audio/Mixer.h"
#include "engine/platform/audio/PcmBuffer.h"

#include <SDL.h>

#include <cmath>
#include <memory>
#include <vector>

namespace {

using namespace Jorl::Platform;

constexpr int kVoices = 32;
constexpr int kRate = 44100;
constexpr int kBlock = 1024; // frames per callback, as the SDL output asks

// A second of a mono 16-bit sound at 22050 Hz, different for each voice.
std::shared_ptr<const PcmBuffer> VoiceSound(int voice)
{
    std::vector<uint8_t> bytes;
    for (int i = 0; i < 22050; ++i) {
        auto v = int16_t(std::lrint(900.0 * std::sin(i * (0.02 + voice * 0.003))));
        bytes.push_back(uint8_t(uint16_t(v)));
        bytes.push_back(uint8_t(uint16_t(v) >> 8));
    }
    return PcmBuffer::Make({1, 16, 22050}, std::move(bytes));
}

// A second of sound from our mixer: 32 pitched, panned voices.
struct OurVoices {
    std::shared_ptr<Mixer> mixer = std::make_shared<Mixer>();
    std::vector<Voice> voices;
    std::vector<int16_t> out = std::vector<int16_t>(size_t(kBlock) * 2);

    OurVoices()
    {
        for (int v = 0; v < kVoices; ++v) {
            voices.push_back(mixer->CreateVoice(VoiceSound(v)));
            voices.back().SetFrequency(uint32_t(16000 + v * 1000)); // pitched
            voices.back().SetPan((v % 9 - 4) * 1500);
            voices.back().SetVolume(-300);
            voices.back().Play(true);
        }
    }
    void Second()
    {
        for (int done = 0; done < kRate; done += kBlock)
            mixer->Render(out.data(), kBlock);
    }
};

// The same voices for SDL, already at the output rate and panned.
struct SdlVoices {
    std::vector<std::vector<int16_t>> streams;
    std::vector<int16_t> out = std::vector<int16_t>(size_t(kBlock) * 2);

    SdlVoices()
    {
        for (int v = 0; v < kVoices; ++v) {
            auto sound = VoiceSound(v);
            std::vector<int16_t> stream(size_t(kRate) * 2);
            const double step = double(16000 + v * 1000) / kRate;
            for (int i = 0; i < kRate; ++i) {
                double s = sound->Sample(size_t(i * step) % sound->Frames(), 0);
                stream[size_t(i) * 2] = int16_t(s * (v % 2 ? 0.5 : 1.0));
                stream[size_t(i) * 2 + 1] = int16_t(s * (v % 2 ? 1.0 : 0.5));
            }
            streams.push_back(std::move(stream));
        }
    }
    void Second()
    {
        const int volume = SDL_MIX_MAXVOLUME * 7 / 10;
        for (int done = 0; done + kBlock <= kRate; done += kBlock) {
            std::fill(out.begin(), out.end(), 0);
            for (const auto& stream : streams)
                SDL_MixAudioFormat(reinterpret_cast<Uint8*>(out.data()),
                                   reinterpret_cast<const Uint8*>(stream.data() + size_t(done) * 2), AUDIO_S16SYS,
                                   Uint32(kBlock * 4), volume);
        }
    }
};

} // namespace

JORL_FIGURE({"MixThirtyTwoVoices", "Mixer, 32 voices, a second of sound", "SDL_MixAudioFormat", 0.5, [](bool) {
    auto sides = std::make_shared<std::pair<OurVoices, SdlVoices>>();
    Bench::Work w;
    w.ours = [s = sides.get()] { s->first.Second(); };
    w.anchor = [s = sides.get()] { s->second.Second(); };
    w.units = 1;
    w.unit = "seconds of sound/s";
    w.unitScale = 1;
    w.keep = sides;
    return w;
}});
