/*
 * Turns a buffer of stereo samples into an Ogg Vorbis file. Samples go to the Vorbis analysis in
 * small chunks, the finished blocks become packets, the packets are gathered into Ogg pages, and
 * the pages are written out. A write failure is remembered while encoding runs on, so that the
 * cleanup at the end is always reached once the encoder has been set up.
 */
#include "OggEncoder.hpp"

#include <vorbis/vorbisenc.h>

#include <cstdio>

namespace musicgen {

namespace {

bool writePage(std::FILE* f, const ogg_page& page) {
    return std::fwrite(page.header, 1, static_cast<size_t>(page.header_len), f) == static_cast<size_t>(page.header_len) &&
           std::fwrite(page.body, 1, static_cast<size_t>(page.body_len), f) == static_cast<size_t>(page.body_len);
}

}  // namespace

std::string encodeOggVorbis(const std::vector<float>& pcm, const std::string& path, uint32_t serial, float quality) {
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return "cannot write " + path;
    vorbis_info vi;
    vorbis_info_init(&vi);
    if (vorbis_encode_init_vbr(&vi, 2, 44100, quality) != 0) {
        std::fclose(f);
        vorbis_info_clear(&vi);
        return "the Vorbis encoder refused its settings";
    }
    vorbis_comment vc;
    vorbis_comment_init(&vc);
    vorbis_comment_add_tag(&vc, "ENCODER", "zandrel musicgen");
    vorbis_dsp_state vd;
    vorbis_block vb;
    vorbis_analysis_init(&vd, &vi);
    vorbis_block_init(&vd, &vb);
    ogg_stream_state os;
    // Ogg takes the serial as an int; the mask keeps it from turning negative.
    ogg_stream_init(&os, static_cast<int>(serial & 0x7fffffff));
    ogg_packet header, comments, codebooks;
    vorbis_analysis_headerout(&vd, &vc, &header, &comments, &codebooks);
    // A Vorbis stream must open with these three packets in this order. Flushing them afterwards
    // makes the audio begin on a fresh page.
    ogg_stream_packetin(&os, &header);
    ogg_stream_packetin(&os, &comments);
    ogg_stream_packetin(&os, &codebooks);
    ogg_page page;
    bool ok = true;
    while (ogg_stream_flush(&os, &page) != 0) ok = ok && writePage(f, page);

    const size_t frames = pcm.size() / 2;
    const size_t chunk = 1024;
    size_t pos = 0;
    bool eos = false;
    while (!eos) {
        // Reaches 0 once the input is used up, or at once for empty input, and that starts the
        // closing round.
        size_t n = std::min(chunk, frames - pos);
        if (n == 0) {
            // Writing zero samples tells the encoder that the input has ended, so it releases what
            // it still holds and marks the last packet.
            vorbis_analysis_wrote(&vd, 0);
        } else {
            float** buf = vorbis_analysis_buffer(&vd, static_cast<int>(n));
            for (size_t i = 0; i < n; ++i) {
                // The encoder wants one array per channel, so the sample pairs are taken apart.
                buf[0][i] = pcm[(pos + i) * 2];
                buf[1][i] = pcm[(pos + i) * 2 + 1];
            }
            vorbis_analysis_wrote(&vd, static_cast<int>(n));
            pos += n;
        }
        while (vorbis_analysis_blockout(&vd, &vb) == 1) {
            vorbis_analysis(&vb, nullptr);
            vorbis_bitrate_addblock(&vb);
            ogg_packet op;
            while (vorbis_bitrate_flushpacket(&vd, &op)) {
                ogg_stream_packetin(&os, &op);
                while (ogg_stream_pageout(&os, &page) != 0) {
                    ok = ok && writePage(f, page);
                    if (ogg_page_eos(&page)) eos = true;
                }
            }
        }
        if (n == 0 && !eos) {
            while (ogg_stream_flush(&os, &page) != 0) ok = ok && writePage(f, page);
            // Ends the loop even if no page marked as the last one came out, since no more input
            // will follow.
            eos = true;
        }
    }
    ogg_stream_clear(&os);
    vorbis_block_clear(&vb);
    vorbis_dsp_clear(&vd);
    vorbis_comment_clear(&vc);
    vorbis_info_clear(&vi);
    // Buffered data may be written only on closing, so a full disk can show up here for the first
    // time.
    if (std::fclose(f) != 0) ok = false;
    return ok ? "" : "could not write all of " + path;
}

}  // namespace musicgen
