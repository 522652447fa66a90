#pragma once
// Sound files made in the test (WAV chunk by chunk, AU, Ogg Vorbis through
// the tools' encoder) and a sound host whose device is the null output.
#include "engine/platform/audio/AudioDevice.h"
#include "engine/platform/headless/HeadlessBackend.h"
#include "engine/sound/SoundHost.h"
#include "engine/util/StringUtil.h"
#include "tests/engine/platform/TempFolder.h"
#include "tests/engine/platform/audio/AudioTestSupport.h"
#include "tools/mkaudio/OggEncoder.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

namespace SoundTest {

inline std::string U16(uint32_t v) { return {char(v & 0xFF), char((v >> 8) & 0xFF)}; }
inline std::string U32(uint32_t v) { return U16(v & 0xFFFF) + U16(v >> 16); }
inline std::string U32BigEndian(uint32_t v)
{
    return {char(v >> 24), char((v >> 16) & 0xFF), char((v >> 8) & 0xFF), char(v & 0xFF)};
}

// Little-endian bytes of 16-bit samples.
inline std::string Bytes16(const std::vector<int16_t>& samples)
{
    std::string out;
    for (int16_t s : samples)
        out += U16(uint16_t(s));
    return out;
}

// A WAV file, chunk by chunk; Done fills in the RIFF size.
class Wav {
public:
    Wav& Chunk(const std::string& id, const std::string& content)
    {
        mBytes += id.substr(0, 4) + U32(uint32_t(content.size())) + content;
        return *this;
    }
    // A chunk of odd size followed by the pad byte standard RIFF files have.
    Wav& PaddedChunk(const std::string& id, const std::string& content)
    {
        Chunk(id, content);
        if (content.size() % 2)
            mBytes += '\0';
        return *this;
    }
    // A chunk whose stated size differs from what follows it.
    Wav& ChunkWithSize(const std::string& id, uint32_t size, const std::string& content)
    {
        mBytes += id.substr(0, 4) + U32(size) + content;
        return *this;
    }
    Wav& Fmt(int channels, int bits, uint32_t rate, int tag = 1)
    {
        int align = channels * bits / 8;
        return Chunk("fmt ", U16(uint32_t(tag)) + U16(uint32_t(channels)) + U32(rate) + U32(rate * uint32_t(align)) +
                                 U16(uint32_t(align)) + U16(uint32_t(bits)));
    }
    Wav& Data(const std::string& bytes) { return Chunk("data", bytes); }
    std::string Done() const { return "RIFF" + U32(uint32_t(mBytes.size() + 4)) + "WAVE" + mBytes; }

private:
    std::string mBytes;
};

// A plain PCM WAV.
inline std::string PcmWav(int channels, int bits, uint32_t rate, const std::string& data)
{
    return Wav().Fmt(channels, bits, rate).Data(data).Done();
}

// An AU file with its data right after the 24-byte header (or at `offset`),
// stating the data's own size unless told another.
inline std::string Au(uint32_t encoding, uint32_t rate, uint32_t channels, const std::string& data,
                      uint32_t offset = 24, std::optional<uint32_t> statedSize = std::nullopt)
{
    std::string header = ".snd" + U32BigEndian(offset) + U32BigEndian(statedSize.value_or(uint32_t(data.size()))) +
                         U32BigEndian(encoding) + U32BigEndian(rate) + U32BigEndian(channels);
    header.resize(std::max<size_t>(offset, header.size()), '\0');
    return header + data;
}

// A sine of `frames` frames, the same on every channel.
inline std::vector<int16_t> Tone(int frames, int channels, uint32_t rate, double hz, double amplitude)
{
    std::vector<int16_t> out;
    for (int i = 0; i < frames; ++i) {
        int16_t v = int16_t(std::lrint(amplitude * std::sin(2.0 * 3.14159265358979 * hz * i / rate)));
        for (int c = 0; c < channels; ++c)
            out.push_back(v);
    }
    return out;
}

inline std::string Ogg(const std::vector<int16_t>& samples, int channels, uint32_t rate,
                       uint32_t serial = Jorl::AudioTools::kOggSerial)
{
    std::vector<uint8_t> bytes = Jorl::AudioTools::EncodeOggVorbis(samples, channels, rate, 0.5f, nullptr, serial);
    return std::string(bytes.begin(), bytes.end());
}

// The application's part for the sound manager: the headless backend's null
// output as the device. Registered while it exists.
class Host : public Jorl::SoundHost {
public:
    Host() { Jorl::SetSoundHost(this); }
    ~Host() override { Jorl::SetSoundHost(nullptr); }
    Jorl::Platform::AudioSystem* GetAudioSystem() override { return &mAudio; }
    void ExitOnSoundError(const std::wstring& text, const std::wstring& caption) override
    {
        std::fprintf(stderr, "box %s: %s\n", Jorl::WStringToString(caption).c_str(),
                     Jorl::WStringToString(text).c_str());
        std::fflush(stderr);
        std::_Exit(EXIT_FAILURE);
    }

private:
    Jorl::Platform::HeadlessBackend mBackend;
    Jorl::Platform::AudioSystem mAudio{mBackend};
};

} // namespace SoundTest
