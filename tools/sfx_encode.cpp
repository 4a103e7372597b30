/*
 * Packs mono float samples into the bytes of a sound file in memory, as 16-bit PCM WAV or as Ogg
 * Vorbis. The WAV path writes a 44-byte header field by field and then the samples. The Vorbis
 * path feeds the samples to the encoder in chunks and moves each finished packet into an Ogg
 * stream, whose pages are appended to the result.
 */
#include <vorbis/vorbisenc.h>

#include <algorithm>
#include <cmath>

#include "tools/sfx_synth.h"

namespace ond::sfx {
namespace {

// Low byte first, as WAV requires, whatever the host's byte order.
void put_u32(std::vector<std::uint8_t>& b, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) b.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}
void put_u16(std::vector<std::uint8_t>& b, std::uint16_t v) {
  b.push_back(static_cast<std::uint8_t>(v));
  b.push_back(static_cast<std::uint8_t>(v >> 8));
}
void put_tag(std::vector<std::uint8_t>& b, const char* tag) {
  for (int i = 0; i < 4; ++i) b.push_back(static_cast<std::uint8_t>(tag[i]));
}

// Copies the bytes at once, because the page points into memory that the stream reuses.
void append_page(std::vector<std::uint8_t>& out, const ogg_page& page) {
  out.insert(out.end(), page.header, page.header + page.header_len);
  out.insert(out.end(), page.body, page.body + page.body_len);
}

}  // namespace

std::vector<std::uint8_t> encode_wav(const std::vector<float>& samples) {
  const std::uint32_t data_bytes = static_cast<std::uint32_t>(samples.size() * 2);
  std::vector<std::uint8_t> b;
  b.reserve(44 + data_bytes);
  put_tag(b, "RIFF");
  // The RIFF size leaves out the file's first 8 bytes: 100 samples give 200 data bytes, a size of
  // 236 and a file of 244.
  put_u32(b, 36 + data_bytes);
  put_tag(b, "WAVE");
  put_tag(b, "fmt ");
  put_u32(b, 16);
  put_u16(b, 1);  // PCM
  put_u16(b, 1);  // mono
  put_u32(b, kSampleRate);
  put_u32(b, kSampleRate * 2);
  put_u16(b, 2);
  put_u16(b, 16);
  put_tag(b, "data");
  put_u32(b, data_bytes);
  for (float s : samples) {
    // Clamping first keeps the result within -32767..32767, so an overshoot flattens instead of
    // wrapping to the other sign.
    long v = std::lround(std::clamp(static_cast<double>(s), -1.0, 1.0) * 32767.0);
    put_u16(b, static_cast<std::uint16_t>(static_cast<std::int16_t>(v)));
  }
  return b;
}

std::vector<std::uint8_t> encode_ogg(const std::vector<float>& samples, int serial,
                                     const std::string& title) {
  vorbis_info vi;
  vorbis_info_init(&vi);
  // Quality 0.3 keeps the slow pads clean at a small size.
  if (vorbis_encode_init_vbr(&vi, 1, kSampleRate, 0.3f) != 0) {
    vorbis_info_clear(&vi);
    throw RecipeError("the Vorbis encoder refused 44.1 kHz mono");
  }
  vorbis_comment vc;
  vorbis_comment_init(&vc);
  vorbis_comment_add_tag(&vc, "TITLE", title.c_str());

  vorbis_dsp_state vd;
  vorbis_block vb;
  vorbis_analysis_init(&vd, &vi);
  vorbis_block_init(&vd, &vb);
  ogg_stream_state os;
  ogg_stream_init(&os, serial);

  std::vector<std::uint8_t> out;
  ogg_page page;
  ogg_packet packet;
  {
    ogg_packet id, comment, code;
    vorbis_analysis_headerout(&vd, &vc, &id, &comment, &code);
    ogg_stream_packetin(&os, &id);
    ogg_stream_packetin(&os, &comment);
    ogg_stream_packetin(&os, &code);
    // The headers go on pages of their own, before any audio.
    while (ogg_stream_flush(&os, &page) != 0) append_page(out, page);
  }

  // Takes out the blocks the encoder can already form. A page that is not yet full stays in the
  // stream for a later call.
  auto drain = [&] {
    while (vorbis_analysis_blockout(&vd, &vb) == 1) {
      vorbis_analysis(&vb, nullptr);
      vorbis_bitrate_addblock(&vb);
      while (vorbis_bitrate_flushpacket(&vd, &packet) != 0) {
        ogg_stream_packetin(&os, &packet);
        while (ogg_stream_pageout(&os, &page) != 0) append_page(out, page);
      }
    }
  };

  constexpr size_t kChunk = 4096;
  for (size_t pos = 0; pos < samples.size(); pos += kChunk) {
    const size_t n = std::min(kChunk, samples.size() - pos);
    float** buf = vorbis_analysis_buffer(&vd, static_cast<int>(n));
    std::copy(samples.begin() + static_cast<long>(pos), samples.begin() + static_cast<long>(pos + n), buf[0]);
    vorbis_analysis_wrote(&vd, static_cast<int>(n));
    drain();
  }
  // Writing zero samples marks the end, so the encoder releases its last blocks; the flush below
  // then writes the unfilled page.
  vorbis_analysis_wrote(&vd, 0);
  drain();
  while (ogg_stream_flush(&os, &page) != 0) append_page(out, page);

  ogg_stream_clear(&os);
  vorbis_block_clear(&vb);
  vorbis_dsp_clear(&vd);
  vorbis_comment_clear(&vc);
  vorbis_info_clear(&vi);
  return out;
}

}  // namespace ond::sfx
