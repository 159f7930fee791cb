#pragma once
// The record a scene hands to the scene it loads (ApplicationManager::LoadSceneWithParameters).
// The 3D scenes derive their own records from it and tell them apart by type, so it is
// polymorphic; the base alone carries the address a 3D scene returns to.

#include <string>

namespace kelv {

class SceneParameters {
public:
    SceneParameters() = default;
    // Copies the return address of `other`; a missing record leaves it empty.
    explicit SceneParameters(const SceneParameters* other);
    SceneParameters(const SceneParameters&) = default;
    SceneParameters& operator=(const SceneParameters&) = default;
    virtual ~SceneParameters();

    const std::string& GetReturnURL() const { return mReturnURL; }
    void SetReturnURL(const std::string& returnURL) { mReturnURL = returnURL; }

private:
    std::string mReturnURL;
};

}  // namespace kelv
