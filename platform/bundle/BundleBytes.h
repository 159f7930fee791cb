#pragma once
// Little-endian reading and writing of the bundle file's fields (internal to platform/bundle).
// The reader never reads past its buffer: a read beyond the end gives zeros and sets Failed(), so
// a parser that checks lengths before reading can still not be tricked into an overrun.

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace kelv::bundle {

inline constexpr char kBundleMagic[8] = {'K', 'E', 'L', 'V', 'B', 'N', 'D', 'L'};

class ByteReader {
public:
    explicit ByteReader(std::span<const uint8_t> data) : mData(data) {}

    size_t Position() const { return mPosition; }
    size_t Remaining() const { return mData.size() - mPosition; }
    bool Failed() const { return mFailed; }

    void Skip(size_t count) {
        if (count > Remaining()) {
            mFailed = true;
            mPosition = mData.size();
            return;
        }
        mPosition += count;
    }
    void Copy(uint8_t* out, size_t count) {
        if (count > Remaining()) {
            mFailed = true;
            std::memset(out, 0, count);
            mPosition = mData.size();
            return;
        }
        std::memcpy(out, mData.data() + mPosition, count);
        mPosition += count;
    }
    uint8_t U8() { return static_cast<uint8_t>(Little(1)); }
    uint16_t U16() { return static_cast<uint16_t>(Little(2)); }
    uint32_t U32() { return static_cast<uint32_t>(Little(4)); }
    uint64_t U64() { return Little(8); }
    std::string Text(size_t count) {
        if (count > Remaining()) {
            mFailed = true;
            mPosition = mData.size();
            return {};
        }
        std::string text(reinterpret_cast<const char*>(mData.data() + mPosition), count);
        mPosition += count;
        return text;
    }

private:
    uint64_t Little(size_t width) {
        uint8_t raw[8] = {};
        Copy(raw, width);
        uint64_t value = 0;
        for (size_t i = width; i-- > 0;) value = (value << 8) | raw[i];
        return value;
    }

    std::span<const uint8_t> mData;
    size_t mPosition = 0;
    bool mFailed = false;
};

class ByteWriter {
public:
    std::vector<uint8_t>& Data() { return mData; }

    void Raw(std::span<const uint8_t> bytes) { mData.insert(mData.end(), bytes.begin(), bytes.end()); }
    void Text(std::string_view text) {
        Raw(std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(text.data()), text.size()));
    }
    void U8(uint8_t v) { Little(v, 1); }
    void U16(uint16_t v) { Little(v, 2); }
    void U32(uint32_t v) { Little(v, 4); }
    void U64(uint64_t v) { Little(v, 8); }
    // Overwrites bytes already written (the header's length and checksum are known last).
    void PatchU64(size_t at, uint64_t v) {
        for (size_t i = 0; i < 8; ++i) mData[at + i] = static_cast<uint8_t>(v >> (8 * i));
    }
    void Patch(size_t at, std::span<const uint8_t> bytes) {
        std::copy(bytes.begin(), bytes.end(), mData.begin() + at);
    }

private:
    void Little(uint64_t v, size_t width) {
        for (size_t i = 0; i < width; ++i) mData.push_back(static_cast<uint8_t>(v >> (8 * i)));
    }

    std::vector<uint8_t> mData;
};

}  // namespace kelv::bundle
