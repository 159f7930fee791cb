#pragma once
// A small RGBA canvas for the pictures the build draws in code (media icons, spinner frames).
// Shapes are given in pixels with y down, filled with 4x4 supersampled coverage so that edges
// are smooth, and blended over what is there.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace kelv::content {

struct Rgba {
    uint8_t r = 0, g = 0, b = 0, a = 255;
};

class Canvas {
public:
    Canvas(int width, int height);

    int Width() const { return mWidth; }
    int Height() const { return mHeight; }
    Rgba Pixel(int x, int y) const;

    // Fills every point inside the shape within the box [x0, x1) x [y0, y1).
    void Fill(float x0, float y0, float x1, float y1, const std::function<bool(float, float)>& inside,
              Rgba color);

    void FillRect(float x0, float y0, float x1, float y1, Rgba color);
    void FillRoundedRect(float x0, float y0, float x1, float y1, float radius, Rgba color);
    void FillCircle(float cx, float cy, float radius, Rgba color);
    void Ring(float cx, float cy, float radius, float thickness, Rgba color);
    void FillTriangle(float ax, float ay, float bx, float by, float cx, float cy, Rgba color);
    void Line(float ax, float ay, float bx, float by, float thickness, Rgba color);

    // PNG bytes of the canvas (stb_image_write); empty when encoding fails.
    std::vector<uint8_t> EncodePng() const;
    // Encodes and replaces the file atomically (mode 0644).
    bool WritePng(const std::string& path, std::string& error) const;

private:
    void Blend(int x, int y, Rgba color, float coverage);

    int mWidth;
    int mHeight;
    std::vector<uint8_t> mPixels;  // RGBA rows, top row first
};

}  // namespace kelv::content
