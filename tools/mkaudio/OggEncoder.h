#pragma once
// Ogg Vorbis encoding of 16-bit samples, for the sounds and music that the
// sample game's tools make. The same samples and quality always give the
// same bytes.
#include <cstdint>
#include <string>
#include <vector>

namespace Jorl::AudioTools {

// The stream's serial number unless told another; streams chained one after
// another in a file need serials of their own.
inline constexpr uint32_t kOggSerial = 0x4A6F726C;

// `samples` are interleaved, `channels` per frame. Empty, with `error` set,
// when the encoder refuses the format.
std::vector<uint8_t> EncodeOggVorbis(const std::vector<int16_t>& samples, int channels, uint32_t rate,
                                     float quality, std::string* error = nullptr, uint32_t serial = kOggSerial);

} // namespace Jorl::AudioTools
