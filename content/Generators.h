#pragma once
// The build's generators of built-in resources. Each writes its files (atomically, so an
// interrupted build leaves no half file) and reports a failure as text naming the file.

#include <cstdint>
#include <string>
#include <vector>

namespace kelv::content {

// Audio/Effects/ButtonSound00.wav ... ButtonSound03.wav: the four button clicks.
bool WriteButtonSounds(const std::string& resourcesFolder, std::string& error);

// SpritesAndTextures/<media icon sprite name>.png, 128 x 128.
bool WriteMediaIcons(const std::string& resourcesFolder, std::string& error);

// SpritesAndTextures/SpinnerAnimation/Spinner00.png ... Spinner11.png: the busy spinner's frames.
bool WriteSpinnerFrames(const std::string& resourcesFolder, std::string& error);

// <folder>/<model name>.glb for every name: the play models packed into the model collection
// bundle. Earlier model files in the folder are removed first.
bool WritePlayModels(const std::string& folder, const std::vector<std::string>& names, std::string& error);

// The GLB bytes of one play model.
std::vector<uint8_t> PlayModelGlb(const std::string& name);

// <folder>/<name lower case>/<name>.glb for every technique name: the model of each technique
// bundle, holding one animation named as the technique.
bool WriteTechniqueModels(const std::string& folder, const std::vector<std::string>& names, std::string& error);

// The GLB bytes of one technique; false for a technique without a motion of its own.
bool TechniqueGlb(const std::string& name, std::vector<uint8_t>& out, std::string& error);

// 16-bit mono PCM in a RIFF/WAVE file.
std::vector<uint8_t> EncodeWav(const std::vector<int16_t>& samples, int sampleRate);

}  // namespace kelv::content
