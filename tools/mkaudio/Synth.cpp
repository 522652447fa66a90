/*
 * Mixes synthesised sounds into a Signal's float samples. Each Add call works out the sample range
 * its time span covers, clipped to the buffer, and adds its wave scaled by amplitude and an
 * attack/release envelope, so calls layer freely in any order. Normalise then rescales the mix,
 * and ToPcm16 turns it into 16-bit samples; no sample is clipped before that last step.
 */
#include "tools/mkaudio/Synth.h"

#include <algorithm>
#include <cmath>

namespace Jorl::AudioTools {
namespace {

constexpr double kTwoPi = 6.283185307179586;

// Ramps up linearly over the attack and down over the release, taking the lower of the two where
// they overlap; e.g. duration 1 s, release 0.05 s and t 0.975 s give 0.5. A zero attack or release
// leaves that end at full level.
double Level(double t, double duration, const Envelope& envelope)
{
    double level = 1.0;
    if (envelope.attack > 0 && t < envelope.attack)
        level = t / envelope.attack;
    const double left = duration - t;
    if (envelope.release > 0 && left < envelope.release)
        level = std::min(level, std::max(0.0, left / envelope.release));
    return level;
}

double Oscillator(Wave wave, double phase)
{
    // Only the fractional part of the phase matters, so the phase may grow without bound; the
    // triangle runs from -1 at the cycle's start to 1 at its middle, the saw from -1 up toward 1.
    const double cycle = phase - std::floor(phase);
    switch (wave) {
    case Wave::Sine: return std::sin(kTwoPi * cycle);
    case Wave::Triangle: return 1.0 - 4.0 * std::abs(cycle - 0.5);
    case Wave::Square: return cycle < 0.5 ? 1.0 : -1.0;
    case Wave::Saw: return 2.0 * cycle - 1.0;
    }
    return 0.0;
}

// The sample range a stretch of time covers, clipped to the signal.
void Range(const Signal& signal, double start, double duration, size_t& first, size_t& end)
{
    // A negative start clips to sample 0 and the end clips to the buffer, so a sound running past
    // either end is cut short rather than written out of range.
    first = size_t(std::max(0.0, start) * signal.rate);
    end = std::min(signal.samples.size(), size_t(std::max(0.0, start + duration) * signal.rate));
}

} // namespace

Signal::Signal(uint32_t sampleRate, double seconds)
    : rate(sampleRate), samples(size_t(std::max(0.0, seconds) * sampleRate), 0.0f)
{
}

void AddSweep(Signal& signal, double start, double duration, double fromHz, double toHz, double amplitude, Wave wave,
              Envelope envelope)
{
    size_t first, end;
    Range(signal, start, duration, first, end);
    // The phase is accumulated sample by sample instead of computed from hz times t, so a gliding
    // pitch stays continuous; e.g. 440 to 880 Hz over 1 s is at 660 Hz after 0.5 s.
    double phase = 0.0;
    for (size_t i = first; i < end; ++i) {
        const double t = double(i - first) / signal.rate;
        const double hz = fromHz + (toHz - fromHz) * (t / duration);
        signal.samples[i] += float(amplitude * Level(t, duration, envelope) * Oscillator(wave, phase));
        phase += hz / signal.rate;
    }
}

void AddTone(Signal& signal, double start, double duration, double hz, double amplitude, Wave wave, Envelope envelope)
{
    AddSweep(signal, start, duration, hz, hz, amplitude, wave, envelope);
}

void AddNoise(Signal& signal, double start, double duration, double amplitude, double brightness, uint32_t seed,
              Envelope envelope)
{
    size_t first, end;
    Range(signal, start, duration, first, end);
    // The seed is spread before the linear congruential steps, so the same seed always repeats the
    // same noise.
    uint32_t state = seed * 2654435761u + 1u;
    double filtered = 0.0;
    const double a = std::clamp(brightness, 0.001, 1.0);
    for (size_t i = first; i < end; ++i) {
        state = state * 1664525u + 1013904223u;
        // The top 24 bits of the state, divided by 2^23, minus 1, give white noise in [-1, 1).
        const double white = double(state >> 8) / double(1u << 23) - 1.0;
        // One-pole low-pass: each step moves a fraction a toward the new white value; brightness 1
        // passes the white noise unchanged, and the 0.001 floor keeps the output from freezing at
        // zero.
        filtered += a * (white - filtered);
        const double t = double(i - first) / signal.rate;
        signal.samples[i] += float(amplitude * Level(t, duration, envelope) * filtered);
    }
}

// Twelve semitones double the frequency; e.g. 440 Hz raised by 7 gives about 659.3 Hz.
double Transpose(double rootHz, int semitones) { return rootHz * std::pow(2.0, semitones / 12.0); }

void AddNotes(Signal& signal, const std::vector<Note>& notes, double bpm, double rootHz, double amplitude, Wave wave,
              Envelope envelope)
{
    // At 120 bpm a beat is 0.5 s, so a note at beat 4 lasting 2 beats starts at 2 s and lasts 1 s;
    // each note gets its own envelope.
    const double beat = 60.0 / bpm;
    for (const Note& note : notes)
        AddTone(signal, note.beat * beat, note.beats * beat, Transpose(rootHz, note.semitone), amplitude, wave,
                envelope);
}

void Normalise(Signal& signal, double peak)
{
    float loudest = 0.0f;
    for (float s : signal.samples)
        loudest = std::max(loudest, std::abs(s));
    // A silent signal is left as it is instead of being divided by zero; otherwise quiet mixes are
    // raised just as loud ones are lowered.
    if (loudest <= 0.0f)
        return;
    const float scale = float(peak) / loudest;
    for (float& s : signal.samples)
        s *= scale;
}

std::vector<int16_t> ToPcm16(const Signal& signal)
{
    std::vector<int16_t> out(signal.samples.size());
    for (size_t i = 0; i < out.size(); ++i)
        out[i] = int16_t(std::lrint(std::clamp(signal.samples[i], -1.0f, 1.0f) * 32767.0f));
    return out;
}

} // namespace Jorl::AudioTools
