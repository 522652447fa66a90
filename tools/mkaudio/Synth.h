#pragma once
// A small synthesiser for the sample game's sounds and music: tones with
// envelopes, pitch sweeps, filtered noise and note sequences, mixed into a
// mono signal and turned into 16-bit samples. Everything is computed from
// the arguments alone, so the same call always gives the same sound.
#include <cstdint>
#include <vector>

namespace Jorl::AudioTools {

enum class Wave { Sine, Triangle, Square, Saw };

// Mono samples from -1 to 1.
struct Signal {
    uint32_t rate = 22050;
    std::vector<float> samples;

    Signal(uint32_t sampleRate, double seconds);
    double Seconds() const { return double(samples.size()) / rate; }
};

// Attack and release in seconds; the level between them is held.
struct Envelope {
    double attack = 0.005;
    double release = 0.05;
};

// A tone from `start` for `duration` seconds.
void AddTone(Signal& signal, double start, double duration, double hz, double amplitude, Wave wave = Wave::Sine,
             Envelope envelope = {});
// A tone whose pitch glides from one frequency to another.
void AddSweep(Signal& signal, double start, double duration, double fromHz, double toHz, double amplitude,
              Wave wave = Wave::Sine, Envelope envelope = {});
// Noise through a one-pole low-pass filter (0 to 1: higher is brighter).
void AddNoise(Signal& signal, double start, double duration, double amplitude, double brightness, uint32_t seed,
              Envelope envelope = {});

// One note of a tune: when and how long in beats, the pitch in semitones
// from the tune's root.
struct Note {
    double beat;
    double beats;
    int semitone;
};
void AddNotes(Signal& signal, const std::vector<Note>& notes, double bpm, double rootHz, double amplitude, Wave wave,
              Envelope envelope = {});

// The frequency `semitones` above (or below) a root.
double Transpose(double rootHz, int semitones);

// Scales the loudest sample to `peak`.
void Normalise(Signal& signal, double peak);
// 16-bit samples, clipped.
std::vector<int16_t> ToPcm16(const Signal& signal);

} // namespace Jorl::AudioTools
