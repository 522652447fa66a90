#pragma once
// The sound file readers: WAV (with this engine's dependency-time and
// byte-combination chunks), Ogg Vorbis and AU, each decoding a whole open
// archive-aware file into samples the mixer plays. A reader answers false,
// with `error` saying why, for a file that is not its kind or is damaged;
// sizes are checked against the file before anything is allocated. The
// caller opens and closes the file.
#include "engine/platform/audio/PcmBuffer.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

struct PakFile;

namespace Jorl::SoundFiles {

struct DecodedSound {
    Platform::PcmFormat format;
    std::vector<uint8_t> bytes; // 8-bit unsigned or 16-bit signed little-endian, interleaved
};

// The most a decoded sound may hold; a sound effect is far smaller.
inline constexpr size_t kMaxDecodedBytes = size_t(128) << 20;

// A WAV whose "dep " chunk names a disk file loads only while that file's
// last-write time equals the stored one (0 when the file is missing).
bool ReadWav(PakFile* file, DecodedSound& out, std::string& error);
bool ReadOgg(PakFile* file, DecodedSound& out, std::string& error);
// Encoding 1 (mu-law, expanded to 16 bits) or 2 (signed 8-bit, turned into
// the unsigned samples the mixer takes).
bool ReadAu(PakFile* file, DecodedSound& out, std::string& error);
// One of the three, chosen by the file's signature.
bool ReadAnySound(PakFile* file, DecodedSound& out, std::string& error);

using Reader = bool (*)(PakFile*, DecodedSound&, std::string&);
// The file read whole with the reader into a sound the mixer plays. Null
// with `error` empty when there is no such file, or with the reason when
// the file was refused.
std::shared_ptr<const Platform::PcmBuffer> LoadSoundFile(const std::string& path, Reader reader, std::string& error);

// The 44-byte header of a plain PCM WAV file, to be followed by its
// `dataBytes` bytes of samples; empty when the sizes do not fit the
// header's 32 bits.
std::string PcmWavHeader(const Platform::PcmFormat& format, uint64_t dataBytes);

// The 16-bit sample of one mu-law byte.
int16_t MuLawToSample(uint8_t byte);

} // namespace Jorl::SoundFiles
