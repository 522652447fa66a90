/*
 * Turns interleaved 16-bit samples into a complete Ogg Vorbis stream in memory. The Vorbis encoder
 * makes packets, the Ogg stream packs them into pages, and Append copies each finished page to the
 * output. The encoder's states are set up in order, fed in blocks until the stream ends, then
 * cleared in reverse order.
 */
#include "tools/mkaudio/OggEncoder.h"

#include <vorbis/vorbisenc.h>

#include <algorithm>

namespace Jorl::AudioTools {
namespace {

// A page is its header bytes followed by its body bytes. Both belong to the stream, so they are
// copied straight away.
void Append(std::vector<uint8_t>& out, const ogg_page& page)
{
    out.insert(out.end(), page.header, page.header + page.header_len);
    out.insert(out.end(), page.body, page.body + page.body_len);
}

} // namespace

std::vector<uint8_t> EncodeOggVorbis(const std::vector<int16_t>& samples, int channels, uint32_t rate,
                                     float quality, std::string* error, uint32_t serial)
{
    std::vector<uint8_t> out;
    if (channels < 1) {
        if (error)
            *error = "no channels";
        return out;
    }
    vorbis_info info;
    vorbis_info_init(&info);
    if (vorbis_encode_init_vbr(&info, channels, long(rate), quality) != 0) {
        if (error)
            *error = "the encoder refuses this format";
        vorbis_info_clear(&info);
        return out;
    }
    vorbis_comment comment;
    vorbis_comment_init(&comment);
    vorbis_dsp_state dsp;
    vorbis_block block;
    vorbis_analysis_init(&dsp, &info);
    vorbis_block_init(&dsp, &block);
    ogg_stream_state stream;
    ogg_stream_init(&stream, int(serial)); // a fixed serial keeps the output the same

    ogg_packet header, commentHeader, codeHeader;
    vorbis_analysis_headerout(&dsp, &comment, &header, &commentHeader, &codeHeader);
    ogg_stream_packetin(&stream, &header);
    ogg_stream_packetin(&stream, &commentHeader);
    ogg_stream_packetin(&stream, &codeHeader);
    // The three header packets are flushed onto pages of their own before any audio page.
    ogg_page page;
    while (ogg_stream_flush(&stream, &page) != 0)
        Append(out, page);

    // A trailing partial frame is dropped. With no samples, the end of stream is sent on the first
    // pass, so the output holds only the headers and the stream's end.
    const size_t frames = samples.size() / size_t(channels);
    constexpr size_t kBlock = 1024;
    size_t done = 0;
    bool finished = false;
    while (!finished) {
        size_t count = std::min(kBlock, frames - done);
        if (count == 0) {
            // Writing 0 frames tells the encoder the input has ended, so its last packets carry
            // the end-of-stream mark.
            vorbis_analysis_wrote(&dsp, 0);
        } else {
            float** buffer = vorbis_analysis_buffer(&dsp, int(count));
            // Samples are scaled by 1/32768 into the encoder's -1 to 1 range and split from
            // interleaved order into one buffer per channel.
            for (size_t i = 0; i < count; ++i)
                for (int c = 0; c < channels; ++c)
                    buffer[c][i] = float(samples[(done + i) * size_t(channels) + size_t(c)]) / 32768.0f;
            vorbis_analysis_wrote(&dsp, int(count));
            done += count;
        }
        while (vorbis_analysis_blockout(&dsp, &block) == 1) {
            vorbis_analysis(&block, nullptr);
            vorbis_bitrate_addblock(&block);
            ogg_packet packet;
            while (vorbis_bitrate_flushpacket(&dsp, &packet) == 1) {
                ogg_stream_packetin(&stream, &packet);
                while (ogg_stream_pageout(&stream, &page) != 0) {
                    Append(out, page);
                    if (ogg_page_eos(&page))
                        finished = true;
                }
            }
        }
        // If the end-of-stream page has not yet come out as a full page, flushing forces out
        // whatever the stream still holds.
        if (count == 0 && !finished) {
            while (ogg_stream_flush(&stream, &page) != 0)
                Append(out, page);
            finished = true;
        }
    }

    ogg_stream_clear(&stream);
    vorbis_block_clear(&block);
    vorbis_dsp_clear(&dsp);
    vorbis_comment_clear(&comment);
    vorbis_info_clear(&info);
    return out;
}

} // namespace Jorl::AudioTools
