#pragma once
// The value records of the content documents: vectors, a box and a font. They have no element name
// of their own; the element is named by the member that holds them. Missing attributes read 0.

#include "platform/math/Math.h"

#include <cstdint>
#include <optional>
#include <string>

namespace kelv {

struct XMLVector2f {
    float mX = 0.f;
    float mY = 0.f;

    void FromVector2(const Vector2& v);
    Vector2 ToVector2() const { return {mX, mY}; }
};

struct XMLVector2i {
    int32_t mX = 0;
    int32_t mY = 0;

    // Each component rounded to the nearest integer, halves to the even one (and clamped to int32).
    void FromVector2(const Vector2& v);
};

struct XMLVector3f {
    float mX = 0.f;
    float mY = 0.f;
    float mZ = 0.f;

    void FromVector3(const Vector3& v);
    Vector3 ToVector3() const { return {mX, mY, mZ}; }
};

struct XMLVector4f {
    float mX = 0.f;
    float mY = 0.f;
    float mZ = 0.f;
    float mW = 0.f;

    void FromVector4(const Vector4& v);
};

struct XMLBox2f {
    float mXMin = 0.f;
    float mYMin = 0.f;
    float mXMax = 0.f;
    float mYMax = 0.f;
};

// A 2D editor font: carried, never drawn.
struct XMLFont {
    std::optional<std::string> mName;
    int32_t mCharSet = 0;
    int32_t mClipPrecision = 0;
    int32_t mEscapement = 0;
    std::optional<std::string> mFaceName;
    int32_t mHeight = 0;
    bool mIsLogicalFont = false;
    int32_t mItalic = 0;
    int32_t mOrientation = 0;
    int32_t mOutPrecision = 0;
    int32_t mPitchAndFamily = 0;
    int32_t mQuality = 0;
    int32_t mSize = 0;
    int32_t mStrikeOut = 0;
    int32_t mUnderline = 0;
    int32_t mWeight = 0;
    int32_t mWidth = 0;
};

}  // namespace kelv
