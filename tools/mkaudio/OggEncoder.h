#pragma once
// Ogg Vorbis encoding of 16-bit samples, for the sounds and music that the
// sample game's tools make. The same samples and quality always give the
// same bytes.
#include <cstdint>
#include <string>
#include <vector>

namespace Jorl::AudioTools {

// `samples` are interleaved, `channels` per frame. Empty, with `error` set,
// when the encoder refuses the format.
std::vector<uint8_t> EncodeOggVorbis(const std::vector<int16_t>& samples, int channels, uint32_t rate,
                                     float quality, std::string* error = nullptr);

} // namespace Jorl::AudioTools
