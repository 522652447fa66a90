// The mixer's cost for 32 looping voices, one second of 44100 Hz stereo
// per iteration, in blocks of 1024 frames as the SDL output asks for them.
// - Beside SDL's own SDL_MixAudioFormat on the same work: 32 stereo sounds
//   at the output rate, each with its own pan in its samples, mixed at full
//   volume into 16-bit stereo. There both sides' arithmetic is exact, so
//   the two seconds of sound must be equal sample for sample.
// - Ours alone: the game's usual work, 32 sounds at half the rate, each
//   pitched to its own frequency and panned, which SDL's mixing cannot do
//   (it takes one volume and no rate). The share of one core is the time
//   per second of sound.
#include "bench/Harness.h"
#include "engine/platform/audio/AudioOutput.h"
#include "engine/platform/audio/Mixer.h"
#include "engine/platform/audio/PcmBuffer.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace Jorl::Platform;

constexpr int kVoices = 32;
constexpr int kRate = AudioOutput::kRate;
constexpr int kBlock = 1024; // frames per callback, as the SDL output asks

// A second of a 16-bit sound at `rate` Hz, different for each voice; in
// stereo the voice's pan is in its samples (the far side at half).
std::shared_ptr<const PcmBuffer> VoiceSound(int voice, uint32_t rate, int channels)
{
    std::vector<uint8_t> bytes;
    auto put = [&bytes](int v) {
        bytes.push_back(uint8_t(uint16_t(int16_t(v))));
        bytes.push_back(uint8_t(uint16_t(int16_t(v)) >> 8));
    };
    for (uint32_t i = 0; i < rate; ++i) {
        const int v = int(std::lrint(900.0 * std::sin(double(i) * (0.02 + voice * 0.003) * 22050.0 / rate)));
        if (channels == 1) {
            put(v);
        } else {
            put(voice % 2 ? v / 2 : v);
            put(voice % 2 ? v : v / 2);
        }
    }
    return PcmBuffer::Make({uint16_t(channels), 16, rate}, std::move(bytes));
}

// Our mixer's voices, playing from the start.
struct OurVoices {
    std::shared_ptr<Mixer> mixer = std::make_shared<Mixer>();
    std::vector<Voice> voices;
    std::vector<int16_t> second = std::vector<int16_t>(size_t(kRate) * 2);

    void Rewind()
    {
        for (Voice& voice : voices)
            voice.Play(true);
    }
    // A second of sound, block by block.
    void Second()
    {
        for (int done = 0; done < kRate; done += kBlock)
            mixer->Render(second.data() + size_t(done) * 2, std::min(kBlock, kRate - done));
    }
};

// The same second from SDL: each voice's samples mixed in at full volume,
// block by block.
struct SdlVoices {
    std::vector<std::shared_ptr<const PcmBuffer>> sounds;
    std::vector<int16_t> second = std::vector<int16_t>(size_t(kRate) * 2);

    void Second()
    {
        for (int done = 0; done < kRate; done += kBlock) {
            const int frames = std::min(kBlock, kRate - done);
            int16_t* out = second.data() + size_t(done) * 2;
            std::fill_n(out, size_t(frames) * 2, int16_t(0));
            for (const auto& sound : sounds)
                SDL_MixAudioFormat(reinterpret_cast<Uint8*>(out), sound->Bytes().data() + size_t(done) * 4,
                                   AUDIO_S16SYS, Uint32(frames * 4), SDL_MIX_MAXVOLUME);
        }
    }
};

Bench::Work SameWork()
{
    auto sides = std::make_shared<std::pair<OurVoices, SdlVoices>>();
    OurVoices& ours = sides->first;
    SdlVoices& theirs = sides->second;
    for (int v = 0; v < kVoices; ++v) {
        auto sound = VoiceSound(v, kRate, 2);
        ours.voices.push_back(ours.mixer->CreateVoice(sound));
        theirs.sounds.push_back(sound);
    }
    ours.Rewind();
    Bench::Work w;
    w.ours = [s = sides.get()] { s->first.Second(); };
    w.rewind = [s = sides.get()] { s->first.Rewind(); };
    w.anchor = [s = sides.get()] { s->second.Second(); };
    w.check = [s = sides.get()]() -> std::string {
        const auto& a = s->first.second;
        const auto& b = s->second.second;
        const auto differ = std::mismatch(a.begin(), a.end(), b.begin());
        if (differ.first == a.end())
            return {};
        const size_t at = size_t(differ.first - a.begin());
        return "the samples differ from frame " + std::to_string(at / 2) + ": ours " +
               std::to_string(*differ.first) + ", SDL's " + std::to_string(*differ.second);
    };
    w.units = 1;
    w.unit = "seconds of sound/s";
    w.unitScale = 1;
    w.keep = sides;
    return w;
}

// The game's work: sounds at 22050 Hz, each voice pitched and panned.
void BM_MixPitchedPannedVoices(benchmark::State& state)
{
    OurVoices ours;
    for (int v = 0; v < kVoices; ++v) {
        ours.voices.push_back(ours.mixer->CreateVoice(VoiceSound(v, 22050, 1)));
        ours.voices.back().SetFrequency(uint32_t(16000 + v * 1000));
        ours.voices.back().SetPan((v % 9 - 4) * 1500);
        ours.voices.back().SetVolume(-300);
    }
    ours.Rewind();
    Bench::Alone(state, 1e6, [&] { ours.Second(); });
    // The rate is in seconds of sound a second, not in pixels.
    state.counters["seconds of sound/s"] = state.counters["Mpix/s"].value;
    state.counters.erase("Mpix/s");
}

} // namespace

JORL_FIGURE({"MixThirtyTwoVoices", "Mixer, 32 voices, a second of sound", "SDL_MixAudioFormat", 1.0,
             [](bool) { return SameWork(); }});

BENCHMARK(BM_MixPitchedPannedVoices)->UseManualTime()->Unit(benchmark::kMillisecond);
