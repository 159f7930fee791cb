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

// <folder>/<model name>.mesh for every name: the placeholder models packed into the model
// collection bundle until the real models replace them.
bool WritePlaceholderModels(const std::string& folder, const std::vector<std::string>& names,
                            std::string& error);

// 16-bit mono PCM in a RIFF/WAVE file.
std::vector<uint8_t> EncodeWav(const std::vector<int16_t>& samples, int sampleRate);

// The placeholder's description (the ".mesh" text) for one model name.
std::string PlaceholderModelText(const std::string& name);

}  // namespace kelv::content
