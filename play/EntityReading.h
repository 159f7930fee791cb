#pragma once
// Small helpers of the entity readers (internal): document values to working types, and the check
// of the children an entity cannot do without.

#include "platform/math/Math.h"
#include "play/XMLValueRecords.h"

#include <initializer_list>
#include <optional>
#include <string>
#include <utility>

namespace kelv::entityread {

inline Vector2 V2(const std::optional<XMLVector2f>& v) { return v ? Vector2(v->mX, v->mY) : Vector2(0.f); }
inline Vector3 V3(const std::optional<XMLVector3f>& v) {
    return v ? Vector3(v->mX, v->mY, v->mZ) : Vector3(0.f);
}
// Colours of the document are three floats; the entity model gives them alpha 1.
inline Color C3(const std::optional<XMLVector3f>& v) {
    return v ? Color(v->mX, v->mY, v->mZ, 1.f) : Color(0.f, 0.f, 0.f, 0.f);
}
inline std::string Text(const std::optional<std::string>& t) { return t ? *t : std::string(); }

// True when every child is present; otherwise names the record and its first missing child in
// `error` (when given), e.g. "Player [P1] has no TwoDVisualPosition element".
bool Require(std::string* error, const char* record, const std::optional<std::string>& name,
             std::initializer_list<std::pair<bool, const char*>> children);

}  // namespace kelv::entityread
