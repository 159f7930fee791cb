#pragma once
// Makes small mp3 files at test time with LAME, with or without the encoder's info frame (the
// frame that states the exact length; most encoders write one).

#include <lame.h>

#include <algorithm>
#include <cstdint>
#include <vector>

namespace kelv::test {

enum class InfoFrame { Written, Omitted };

// Interleaved 16-bit PCM in, mp3 bytes out; empty on any encoder failure.
inline std::vector<uint8_t> EncodeMp3(const std::vector<int16_t>& pcm, int channels, int sampleRate,
                                      InfoFrame infoFrame) {
    lame_global_flags* lame = lame_init();
    if (!lame) return {};
    lame_set_in_samplerate(lame, sampleRate);
    lame_set_out_samplerate(lame, sampleRate);
    lame_set_num_channels(lame, channels);
    lame_set_mode(lame, channels == 1 ? MONO : JOINT_STEREO);
    lame_set_quality(lame, 7);
    lame_set_bWriteVbrTag(lame, infoFrame == InfoFrame::Written ? 1 : 0);
    if (infoFrame == InfoFrame::Written)
        lame_set_VBR(lame, vbr_default);
    else
        lame_set_brate(lame, 32);
    std::vector<uint8_t> out;
    if (lame_init_params(lame) < 0) {
        lame_close(lame);
        return {};
    }
    const int frames = static_cast<int>(pcm.size()) / channels;
    out.resize(static_cast<size_t>(frames) * 5 / 4 + 7200 + 16384);
    std::vector<int16_t> copy = pcm;  // LAME's mono entry point takes a non-const buffer
    const int written =
        channels == 1
            ? lame_encode_buffer(lame, copy.data(), nullptr, frames, out.data(), int(out.size()))
            : lame_encode_buffer_interleaved(lame, copy.data(), frames, out.data(), int(out.size()));
    const int flushed =
        written < 0 ? -1 : lame_encode_flush(lame, out.data() + written, int(out.size()) - written);
    if (written < 0 || flushed < 0) {
        lame_close(lame);
        return {};
    }
    out.resize(static_cast<size_t>(written + flushed));
    if (infoFrame == InfoFrame::Written) {
        // LAME leaves a placeholder first frame; the finished info frame replaces it.
        uint8_t tag[4096];
        const size_t tagSize = lame_get_lametag_frame(lame, tag, sizeof tag);
        if (tagSize == 0 || tagSize > out.size())
            out.clear();
        else
            std::copy(tag, tag + tagSize, out.begin());
    }
    lame_close(lame);
    return out;
}

}  // namespace kelv::test
