/*
 * Decodes mp3 and WAV data into clips of 16-bit samples and writes clips back out as WAV. A file
 * is read whole into memory, told apart by its first bytes and passed to one of two decoders. Both
 * check format and length and hand the finished samples to FromPcm, which enforces the limits a
 * clip must meet. The loaders empty the output pointer at the start, so it is set only when the
 * result is Ok. mpg123 pulls its input through callbacks on a memory reader that lives for one
 * decode.
 */
#include "platform/audio/AudioClip.h"

#include <mpg123.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <new>
#include <system_error>

namespace kelv {
namespace {

// [SECTION] mp3 through mpg123, reading from memory

struct MemoryReader {
    std::span<const uint8_t> bytes;
    // Stays between 0 and bytes.size(), which keeps the subtraction in ReadFromMemory from
    // wrapping.
    size_t position = 0;
};

ssize_t ReadFromMemory(void* handle, void* buffer, size_t count) {
    auto* reader = static_cast<MemoryReader*>(handle);
    const size_t n = std::min(count, reader->bytes.size() - reader->position);
    std::memcpy(buffer, reader->bytes.data() + reader->position, n);
    reader->position += n;
    return static_cast<ssize_t>(n);
}

off_t SeekInMemory(void* handle, off_t offset, int whence) {
    auto* reader = static_cast<MemoryReader*>(handle);
    off_t base = 0;
    if (whence == SEEK_CUR)
        base = static_cast<off_t>(reader->position);
    else if (whence == SEEK_END)
        base = static_cast<off_t>(reader->bytes.size());
    else if (whence != SEEK_SET)
        return -1;
    const off_t target = base + offset;
    // In 1000 bytes, SEEK_END with -128 lands on 872. The end itself, 1000, is allowed, and a
    // refused seek leaves the position where it was.
    if (target < 0 || target > static_cast<off_t>(reader->bytes.size())) return -1;
    reader->position = static_cast<size_t>(target);
    return target;
}

void InitMpg123Once() {
    static std::once_flag once;
    std::call_once(once, [] { mpg123_init(); });
}

struct Mpg123Deleter {
    void operator()(mpg123_handle* handle) const {
        mpg123_close(handle);
        mpg123_delete(handle);
    }
};

// [SECTION] Little-endian fields of WAV files

uint16_t Le16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | p[1] << 8); }
uint32_t Le32(const uint8_t* p) {
    // Widening each byte first keeps the shift by 24 out of int's sign bit. The bytes 44 AC 00 00
    // give 44100, whatever the host's byte order.
    return uint32_t{p[0]} | uint32_t{p[1]} << 8 | uint32_t{p[2]} << 16 | uint32_t{p[3]} << 24;
}
void PutLe16(std::vector<uint8_t>& out, uint16_t v) {
    out.push_back(static_cast<uint8_t>(v));
    out.push_back(static_cast<uint8_t>(v >> 8));
}
void PutLe32(std::vector<uint8_t>& out, uint32_t v) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
}
void PutTag(std::vector<uint8_t>& out, const char* tag) { out.insert(out.end(), tag, tag + 4); }

constexpr uint16_t kWavPcm = 1;
constexpr uint16_t kWavFloat = 3;
constexpr uint16_t kWavExtensible = 0xFFFE;

bool IsWav(std::span<const uint8_t> bytes) {
    return bytes.size() >= 12 && std::memcmp(bytes.data(), "RIFF", 4) == 0 &&
           std::memcmp(bytes.data() + 8, "WAVE", 4) == 0;
}

std::string StemOf(const std::string& path) {
    std::string name =
        path.substr(path.find_last_of('/') == std::string::npos ? 0 : path.find_last_of('/') + 1);
    const size_t dot = name.find_last_of('.');
    if (dot != std::string::npos && dot > 0) name.resize(dot);
    return name;
}

}  // namespace

const char* AudioLoadResultName(AudioLoadResult result) {
    switch (result) {
        case AudioLoadResult::Ok:
            return "Ok";
        case AudioLoadResult::NotFound:
            return "NotFound";
        case AudioLoadResult::Unreadable:
            return "Unreadable";
        case AudioLoadResult::Empty:
            return "Empty";
        case AudioLoadResult::UnsupportedFormat:
            return "UnsupportedFormat";
        case AudioLoadResult::Damaged:
            return "Damaged";
        case AudioLoadResult::Truncated:
            return "Truncated";
        case AudioLoadResult::TooLong:
            return "TooLong";
        case AudioLoadResult::OutOfMemory:
            return "OutOfMemory";
    }
    return "Unknown";
}

AudioClip::AudioClip(std::string name, std::vector<int16_t> samples, int channels, int sampleRate)
    : mName(std::move(name)), mSamples(std::move(samples)), mChannels(channels), mSampleRate(sampleRate) {}

std::shared_ptr<AudioClip> AudioClip::FromPcm(std::string name, std::vector<int16_t> samples, int channels,
                                              int sampleRate) {
    if (channels < 1 || channels > 2) return nullptr;
    if (sampleRate < kMinSampleRate || sampleRate > kMaxSampleRate) return nullptr;
    // Samples of all channels lie in one list, so the count must divide evenly: 5 samples in
    // stereo give 5 % 2 = 1 and no clip. The channel check above also rules out a division by
    // zero.
    if (samples.size() % static_cast<size_t>(channels) != 0) return nullptr;
    if (samples.size() > static_cast<size_t>(kMaxSamples)) return nullptr;
    return std::shared_ptr<AudioClip>(
        new AudioClip(std::move(name), std::move(samples), channels, sampleRate));
}

AudioLoadResult AudioClip::FromMp3(std::span<const uint8_t> bytes, std::string name,
                                   std::shared_ptr<AudioClip>& out, int64_t maxSamples) {
    out.reset();
    if (bytes.empty()) return AudioLoadResult::Empty;
    // A caller can only lower the limit, which counts samples over all channels, not frames. A
    // negative limit becomes 0.
    maxSamples = std::clamp<int64_t>(maxSamples, 0, kMaxSamples);
    InitMpg123Once();

    int error = MPG123_OK;
    std::unique_ptr<mpg123_handle, Mpg123Deleter> handle(mpg123_new(nullptr, &error));
    if (!handle) return AudioLoadResult::OutOfMemory;
    mpg123_handle* mh = handle.get();
    // The decoder must never write to stderr: the app's log is the only voice.
    mpg123_param(mh, MPG123_ADD_FLAGS, MPG123_QUIET, 0.0);
    // Always 16-bit output at the stream's own rate and channel count.
    mpg123_format_none(mh);
    const long* rates = nullptr;
    size_t rateCount = 0;
    mpg123_rates(&rates, &rateCount);
    for (size_t i = 0; i < rateCount; ++i)
        mpg123_format(mh, rates[i], MPG123_MONO | MPG123_STEREO, MPG123_ENC_SIGNED_16);

    // The decoder keeps the address of this local, so it must stay in place until the last read.
    // It owns nothing, hence no cleanup callback.
    MemoryReader reader{bytes, 0};
    if (mpg123_replace_reader_handle(mh, ReadFromMemory, SeekInMemory, nullptr) != MPG123_OK ||
        mpg123_open_handle(mh, &reader) != MPG123_OK)
        return AudioLoadResult::Damaged;

    long rate = 0;
    int channels = 0, encoding = 0;
    if (mpg123_getformat(mh, &rate, &channels, &encoding) != MPG123_OK)
        return AudioLoadResult::UnsupportedFormat;
    if (channels < 1 || channels > 2 || rate < kMinSampleRate || rate > kMaxSampleRate ||
        encoding != MPG123_ENC_SIGNED_16)
        return AudioLoadResult::UnsupportedFormat;

    // The encoder delay is known only from an encoder's info frame, and that frame also states the
    // frame count; without it the length below is a guess from the file size.
    long encoderDelay = -1;
    double unused = 0.0;
    const bool lengthIsExact =
        mpg123_getstate(mh, MPG123_ENC_DELAY, &encoderDelay, &unused) == MPG123_OK && encoderDelay >= 0;
    const int64_t announcedFrames = mpg123_length(mh);
    // The announced count is in frames, so the limit is divided by the channels: 1000 samples in
    // stereo allow 500 frames. A negative length, mpg123's error value, passes and is left to the
    // check in the loop.
    if (announcedFrames > 0 && announcedFrames > maxSamples / channels) return AudioLoadResult::TooLong;

    std::vector<int16_t> samples;
    try {
        // The announced length may lie; never reserve more than the bytes could plausibly hold.
        const int64_t plausible = std::min<int64_t>(static_cast<int64_t>(bytes.size()) * 64, maxSamples);
        // A 10,000-byte file can reserve at most 640,000 samples, however many it announces; more
        // than that still fits, as the vector grows.
        if (announcedFrames > 0)
            samples.reserve(static_cast<size_t>(std::min(announcedFrames * channels, plausible)));

        int16_t buffer[16384];
        for (;;) {
            size_t done = 0;
            const int result =
                mpg123_read(mh, reinterpret_cast<unsigned char*>(buffer), sizeof buffer, &done);
            const size_t count = done / sizeof(int16_t);
            // Tested before the samples are added, so the list never outgrows the limit, even when
            // the announced length was too low or absent.
            if (static_cast<int64_t>(samples.size() + count) > maxSamples) return AudioLoadResult::TooLong;
            // mpg123_read can hand over samples together with a result other than MPG123_OK, so
            // they are stored before the result is looked at; leaving on MPG123_DONE first could
            // lose the end of the clip.
            samples.insert(samples.end(), buffer, buffer + count);
            if (result == MPG123_DONE) break;
            if (result == MPG123_NEW_FORMAT) {
                long newRate = 0;
                int newChannels = 0, newEncoding = 0;
                mpg123_getformat(mh, &newRate, &newChannels, &newEncoding);
                // The report alone is no failure, since the values may be the same as before. A
                // real change is refused because a clip has one rate and one channel count.
                if (newRate != rate || newChannels != channels || newEncoding != encoding)
                    return AudioLoadResult::UnsupportedFormat;
                continue;
            }
            if (result != MPG123_OK) return AudioLoadResult::Damaged;
        }
    } catch (const std::bad_alloc&) {
        return AudioLoadResult::OutOfMemory;
    }

    if (samples.empty()) return AudioLoadResult::Empty;
    const int64_t decodedFrames = static_cast<int64_t>(samples.size()) / channels;
    // With an exact count of 100,000 frames, 60,000 decoded ones mean the data was cut off. A
    // guessed length proves nothing, so it is not used here.
    if (lengthIsExact && announcedFrames > 0 && decodedFrames < announcedFrames)
        return AudioLoadResult::Truncated;
    // Drops an incomplete last frame: 7 samples in stereo are 3 frames, so 6 stay, and FromPcm
    // does not refuse the count.
    samples.resize(static_cast<size_t>(decodedFrames * channels));

    out = FromPcm(std::move(name), std::move(samples), channels, static_cast<int>(rate));
    return out ? AudioLoadResult::Ok : AudioLoadResult::UnsupportedFormat;
}

// Walks the chunks after the 12-byte header. The first "data" chunk decides the result and must
// follow a "fmt " chunk; other chunks are skipped by their size.
AudioLoadResult AudioClip::FromWav(std::span<const uint8_t> bytes, std::string name,
                                   std::shared_ptr<AudioClip>& out, int64_t maxSamples) {
    out.reset();
    if (bytes.empty()) return AudioLoadResult::Empty;
    if (!IsWav(bytes)) return AudioLoadResult::UnsupportedFormat;
    maxSamples = std::clamp<int64_t>(maxSamples, 0, kMaxSamples);

    uint16_t format = 0, channels = 0, blockAlign = 0, bits = 0;
    uint32_t rate = 0;
    bool haveFormat = false;
    // 64 bits wide, so adding a chunk size of up to 4294967295 cannot wrap around and pass the
    // bounds checks.
    uint64_t position = 12;
    const uint64_t size = bytes.size();
    while (position + 8 <= size) {
        const uint8_t* chunk = bytes.data() + position;
        const uint64_t chunkSize = Le32(chunk + 4);
        const uint64_t body = position + 8;
        if (std::memcmp(chunk, "fmt ", 4) == 0) {
            if (chunkSize < 16 || body + chunkSize > size) return AudioLoadResult::Damaged;
            const uint8_t* f = bytes.data() + body;
            format = Le16(f);
            channels = Le16(f + 2);
            rate = Le32(f + 4);
            blockAlign = Le16(f + 12);
            bits = Le16(f + 14);
            if (format == kWavExtensible) {
                if (chunkSize < 40) return AudioLoadResult::Damaged;
                format = Le16(f + 24);  // the first two bytes of the sub-format identifier
            }
            haveFormat = true;
        } else if (std::memcmp(chunk, "data", 4) == 0) {
            if (!haveFormat) return AudioLoadResult::Damaged;
            const bool pcm16 = format == kWavPcm && bits == 16;
            const bool pcm8 = format == kWavPcm && bits == 8;
            const bool float32 = format == kWavFloat && bits == 32;
            if (!(pcm16 || pcm8 || float32) || channels < 1 || channels > 2)
                return AudioLoadResult::UnsupportedFormat;
            if (rate < static_cast<uint32_t>(kMinSampleRate) || rate > static_cast<uint32_t>(kMaxSampleRate))
                return AudioLoadResult::UnsupportedFormat;
            // For 16-bit stereo this is 2 * (16 / 8) = 4. Besides finding inconsistent headers, it
            // makes sure that blockAlign is not zero in the division below and that the sample
            // loop stays inside the data.
            if (blockAlign != channels * (bits / 8)) return AudioLoadResult::Damaged;

            const uint64_t available = size - body;
            // Writers that stream leave the size at its maximum; then the data runs to the end.
            const bool openEnded = chunkSize == 0xFFFFFFFFu;
            if (!openEnded && chunkSize > available) return AudioLoadResult::Truncated;
            const uint64_t dataBytes = openEnded ? available : chunkSize;
            // Rounds down to whole frames: 10 bytes of 16-bit stereo are 2 frames, and the last 2
            // bytes are left out.
            const uint64_t frames = dataBytes / blockAlign;
            const uint64_t sampleCount = frames * channels;
            if (sampleCount == 0) return AudioLoadResult::Empty;
            if (sampleCount > static_cast<uint64_t>(maxSamples)) return AudioLoadResult::TooLong;

            std::vector<int16_t> samples;
            try {
                samples.resize(static_cast<size_t>(sampleCount));
            } catch (const std::bad_alloc&) {
                return AudioLoadResult::OutOfMemory;
            }
            const uint8_t* d = bytes.data() + body;
            for (size_t i = 0; i < samples.size(); ++i) {
                if (pcm16) {
                    samples[i] = static_cast<int16_t>(Le16(d + 2 * i));
                } else if (pcm8) {
                    // 8-bit WAV samples are unsigned around 128: 0 becomes -32768, 128 becomes 0
                    // and 255 becomes 32512.
                    samples[i] = static_cast<int16_t>((static_cast<int>(d[i]) - 128) * 256);
                } else {
                    const uint32_t raw = Le32(d + 4 * i);
                    float v = 0.f;
                    std::memcpy(&v, &raw, sizeof v);
                    // clamp would let a NaN through to lround, so values that are not finite
                    // become silence. Otherwise 0.5 gives 16384 and 1.7 is held at 32767.
                    if (!std::isfinite(v)) v = 0.f;
                    samples[i] = static_cast<int16_t>(std::lround(std::clamp(v, -1.f, 1.f) * 32767.f));
                }
            }
            out = FromPcm(std::move(name), std::move(samples), channels, static_cast<int>(rate));
            return out ? AudioLoadResult::Ok : AudioLoadResult::UnsupportedFormat;
        }
        // A 5-byte chunk with its body at 20 puts the next header at 20 + 5 + 1 = 26.
        position = body + chunkSize + (chunkSize & 1);  // chunks are padded to even sizes
    }
    return AudioLoadResult::Damaged;
}

AudioLoadResult AudioClip::FromBytes(std::span<const uint8_t> bytes, std::string name,
                                     std::shared_ptr<AudioClip>& out, int64_t maxSamples) {
    if (IsWav(bytes)) return FromWav(bytes, std::move(name), out, maxSamples);
    // mp3 is the fallback, not a detected format: anything without the WAV tags, empty data
    // included, gets its result from the mp3 decoder.
    return FromMp3(bytes, std::move(name), out, maxSamples);
}

AudioLoadResult AudioClip::FromFile(const std::string& path, std::shared_ptr<AudioClip>& out,
                                    int64_t maxSamples) {
    out.reset();
    std::error_code ec;
    const auto status = std::filesystem::status(path, ec);
    // An error from status counts as NotFound whatever its cause, so a path in a folder that may
    // not be searched ends here too.
    if (ec || !std::filesystem::exists(status)) return AudioLoadResult::NotFound;
    if (!std::filesystem::is_regular_file(status)) return AudioLoadResult::Unreadable;
    const auto size = std::filesystem::file_size(path, ec);
    if (ec) return AudioLoadResult::Unreadable;
    if (size == 0) return AudioLoadResult::Empty;
    if (size > kMaxFileBytes) return AudioLoadResult::TooLong;

    std::vector<uint8_t> bytes;
    try {
        bytes.resize(static_cast<size_t>(size));
    } catch (const std::bad_alloc&) {
        return AudioLoadResult::OutOfMemory;
    }
    std::ifstream file(path, std::ios::binary);
    if (!file) return AudioLoadResult::Unreadable;
    file.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    // If the file got shorter after its size was taken, the unread tail of zeros is cut off
    // instead of being decoded.
    bytes.resize(static_cast<size_t>(std::max<std::streamsize>(file.gcount(), 0)));
    return FromBytes(bytes, StemOf(path), out, maxSamples);
}

std::vector<uint8_t> AudioClip::EncodeWav() const {
    const uint32_t dataBytes = static_cast<uint32_t>(mSamples.size() * sizeof(int16_t));
    std::vector<uint8_t> out;
    out.reserve(44 + dataBytes);
    PutTag(out, "RIFF");
    // The RIFF size leaves out its own tag and size field: 44 header bytes minus 8 give 36, plus
    // the samples.
    PutLe32(out, 36 + dataBytes);
    PutTag(out, "WAVE");
    PutTag(out, "fmt ");
    PutLe32(out, 16);
    PutLe16(out, kWavPcm);
    PutLe16(out, static_cast<uint16_t>(mChannels));
    PutLe32(out, static_cast<uint32_t>(mSampleRate));
    PutLe32(out, static_cast<uint32_t>(mSampleRate * mChannels * 2));
    PutLe16(out, static_cast<uint16_t>(mChannels * 2));
    PutLe16(out, 16);
    PutTag(out, "data");
    PutLe32(out, dataBytes);
    for (int16_t s : mSamples) PutLe16(out, static_cast<uint16_t>(s));
    return out;
}

}  // namespace kelv
