/*
 * Draws anti-aliased shapes into an RGBA picture held in memory and turns it into a PNG. Each
 * shape is reduced to a bounding box and a test for whether a point lies inside; Fill samples that
 * test within each pixel and passes the covered fraction to Blend, which mixes the colour into the
 * stored pixels. Drawing order therefore matters, since later shapes go over earlier ones.
 * Encoding only reads the pixels, so a canvas can be written and then drawn on further.
 */
#include "content/Canvas.h"

#include <stb_image_write.h>

#include <algorithm>
#include <cmath>

#include "platform/storage/Files.h"

namespace kelv::content {

// Four bytes per pixel in rows from y = 0, all zero, so the picture starts fully transparent. The
// sizes are widened before multiplying so that the product is not computed in int.
Canvas::Canvas(int width, int height)
    : mWidth(width),
      mHeight(height),
      mPixels(static_cast<size_t>(width) * static_cast<size_t>(height) * 4, 0) {}

// x and y must lie inside the canvas. On a canvas 10 wide, pixel (3, 2) starts at byte (2 * 10 +
// 3) * 4 = 92.
Rgba Canvas::Pixel(int x, int y) const {
    const size_t i = (static_cast<size_t>(y) * static_cast<size_t>(mWidth) + static_cast<size_t>(x)) * 4;
    return Rgba{mPixels[i], mPixels[i + 1], mPixels[i + 2], mPixels[i + 3]};
}

// Coverage is the part of the pixel the shape fills, from 0 to 1, and scales the colour's alpha.
// The position must be inside the canvas; Fill ensures this by clipping its box.
void Canvas::Blend(int x, int y, Rgba color, float coverage) {
    const size_t i = (static_cast<size_t>(y) * static_cast<size_t>(mWidth) + static_cast<size_t>(x)) * 4;
    // "Over" compositing with straight (not premultiplied) alpha.
    const float sa = coverage * static_cast<float>(color.a) / 255.0f;
    const float da = static_cast<float>(mPixels[i + 3]) / 255.0f;
    const float oa = sa + da * (1.0f - sa);
    // Source and destination are both fully transparent here, and the division by oa below would
    // be by zero.
    if (oa <= 0.0f) return;
    const uint8_t src[3] = {color.r, color.g, color.b};
    for (int c = 0; c < 3; ++c) {
        // Dividing by oa returns the mix to straight alpha. Opaque red at coverage 0.5 over an
        // empty pixel gives oa 0.5 and red 255 * 0.5 / 0.5 = 255, so edges do not darken; over
        // opaque black, red becomes 128.
        const float value =
            (static_cast<float>(src[c]) * sa + static_cast<float>(mPixels[i + c]) * da * (1.0f - sa)) / oa;
        mPixels[i + c] = static_cast<uint8_t>(std::clamp(std::lround(value), 0L, 255L));
    }
    mPixels[i + 3] = static_cast<uint8_t>(std::clamp(std::lround(oa * 255.0f), 0L, 255L));
}

// The box must enclose the shape, as nothing outside it is tested. It is rounded outwards to whole
// pixels and clipped to the canvas, so a shape wholly outside leaves an empty range and draws
// nothing.
void Canvas::Fill(float x0, float y0, float x1, float y1, const std::function<bool(float, float)>& inside,
                  Rgba color) {
    const int px0 = std::max(0, static_cast<int>(std::floor(x0)));
    const int py0 = std::max(0, static_cast<int>(std::floor(y0)));
    const int px1 = std::min(mWidth, static_cast<int>(std::ceil(x1)));
    const int py1 = std::min(mHeight, static_cast<int>(std::ceil(y1)));
    constexpr int kSamples = 4;
    for (int y = py0; y < py1; ++y) {
        for (int x = px0; x < px1; ++x) {
            int hits = 0;
            for (int sy = 0; sy < kSamples; ++sy) {
                for (int sx = 0; sx < kSamples; ++sx) {
                    // Samples sit at the centres of a 4 by 4 grid, at offsets 0.125, 0.375, 0.625
                    // and 0.875 within the pixel.
                    const float fx = static_cast<float>(x) + (static_cast<float>(sx) + 0.5f) / kSamples;
                    const float fy = static_cast<float>(y) + (static_cast<float>(sy) + 0.5f) / kSamples;
                    if (inside(fx, fy)) ++hits;
                }
            }
            // Eight hits of 16 give a coverage of 0.5. Pixels without a hit are left untouched.
            if (hits > 0) Blend(x, y, color, static_cast<float>(hits) / (kSamples * kSamples));
        }
    }
}

// The left and top edges are inside and the right and bottom ones are not, so two rectangles
// sharing an edge never both claim a sample on it.
void Canvas::FillRect(float x0, float y0, float x1, float y1, Rgba color) {
    Fill(
        x0, y0, x1, y1, [=](float x, float y) { return x >= x0 && x < x1 && y >= y0 && y < y1; }, color);
}

void Canvas::FillRoundedRect(float x0, float y0, float x1, float y1, float radius, Rgba color) {
    Fill(
        x0, y0, x1, y1,
        [=](float x, float y) {
            if (x < x0 || x >= x1 || y < y0 || y >= y1) return false;
            // The nearest point of the rectangle shrunk by radius: a sample within it has distance
            // 0, and one near a corner is measured from that corner's circle. For a 10 by 10 box
            // with radius 2, (0.5, 0.5) is measured from (2, 2), and 4.5 > 4 puts it outside. The
            // radius may be at most half the shorter side, since std::clamp needs its low bound no
            // greater than its high one.
            const float cx = std::clamp(x, x0 + radius, x1 - radius);
            const float cy = std::clamp(y, y0 + radius, y1 - radius);
            return (x - cx) * (x - cx) + (y - cy) * (y - cy) <= radius * radius;
        },
        color);
}

void Canvas::FillCircle(float cx, float cy, float radius, Rgba color) {
    Fill(
        cx - radius, cy - radius, cx + radius, cy + radius,
        [=](float x, float y) { return (x - cx) * (x - cx) + (y - cy) * (y - cy) <= radius * radius; },
        color);
}

// The band is centred on radius: radius 10 with thickness 4 covers distances 8 to 12.
void Canvas::Ring(float cx, float cy, float radius, float thickness, Rgba color) {
    const float outer = radius + thickness / 2;
    const float inner = radius - thickness / 2;
    Fill(
        cx - outer, cy - outer, cx + outer, cy + outer,
        [=](float x, float y) {
            const float d2 = (x - cx) * (x - cx) + (y - cy) * (y - cy);
            return d2 <= outer * outer && d2 >= inner * inner;
        },
        color);
}

void Canvas::FillTriangle(float ax, float ay, float bx, float by, float cx, float cy, Rgba color) {
    // A cross product whose sign tells on which side of the line from p to q the point lies; zero
    // means on the line.
    auto edge = [](float px, float py, float qx, float qy, float x, float y) {
        return (qx - px) * (y - py) - (qy - py) * (x - px);
    };
    Fill(
        std::min({ax, bx, cx}), std::min({ay, by, cy}), std::max({ax, bx, cx}), std::max({ay, by, cy}),
        [=](float x, float y) {
            const float e0 = edge(ax, ay, bx, by, x, y);
            const float e1 = edge(bx, by, cx, cy, x, y);
            const float e2 = edge(cx, cy, ax, ay, x, y);
            // Accepting all-positive or all-negative signs lets the corners be given in either
            // winding order.
            return (e0 >= 0 && e1 >= 0 && e2 >= 0) || (e0 <= 0 && e1 <= 0 && e2 <= 0);
        },
        color);
}

void Canvas::Line(float ax, float ay, float bx, float by, float thickness, Rgba color) {
    const float half = thickness / 2;
    const float dx = bx - ax;
    const float dy = by - ay;
    // The lower limit keeps the division defined when both ends coincide; t is then 0 and the line
    // becomes a dot of diameter thickness.
    const float length2 = std::max(dx * dx + dy * dy, 1e-6f);
    Fill(
        std::min(ax, bx) - half, std::min(ay, by) - half, std::max(ax, bx) + half, std::max(ay, by) + half,
        [=](float x, float y) {
            // Distance to the segment, with round ends.
            const float t = std::clamp(((x - ax) * dx + (y - ay) * dy) / length2, 0.0f, 1.0f);
            const float qx = ax + t * dx - x;
            const float qy = ay + t * dy - y;
            return qx * qx + qy * qy <= half * half;
        },
        color);
}

std::vector<uint8_t> Canvas::EncodePng() const {
    std::vector<uint8_t> png;
    // The writer takes a plain function pointer, so the lambda captures nothing and reaches the
    // vector through context. It appends, so output arriving in several pieces is joined in order.
    auto append = [](void* context, void* data, int size) {
        auto* out = static_cast<std::vector<uint8_t>*>(context);
        const auto* bytes = static_cast<const uint8_t*>(data);
        out->insert(out->end(), bytes, bytes + size);
    };
    // The last argument is the row stride in bytes. Failure returns 0, and clearing drops partial
    // output, so an empty result means that encoding failed.
    if (stbi_write_png_to_func(append, &png, mWidth, mHeight, 4, mPixels.data(), mWidth * 4) == 0)
        png.clear();
    return png;
}

// Sets error only when it returns false. Encoding comes first, so a failed encode never touches
// the file at path.
bool Canvas::WritePng(const std::string& path, std::string& error) const {
    const std::vector<uint8_t> png = EncodePng();
    if (png.empty()) {
        error = "Cannot encode the picture [" + path + "]";
        return false;
    }
    const storage::FileStatus written = storage::Files::WriteAtomic(path, png, 0644);
    if (!written) error = written.error;
    return written.ok;
}

}  // namespace kelv::content
