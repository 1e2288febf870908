// The demo's set of sound files: four samples and one music loop, all generated.
#pragma once

#include <string>

#include "tools/soundgen/WaveWriter.h"

// Names of the files writeDemoSounds makes, samples first.
inline constexpr const char* kDemoSampleFiles[] = {"beep.wav", "low.wav", "whoop.wav", "drop.wav"};
inline constexpr const char* kDemoMusicFile = "music.wav";

// Writes the demo's samples and music into directory (which must exist). False on a write error.
inline bool writeDemoSounds(const std::string& directory) {
  const std::string base = directory + "/";
  return wave::writeWave(base + kDemoSampleFiles[0], wave::sineTone(880, 0.25)) &&
         wave::writeWave(base + kDemoSampleFiles[1], wave::sineTone(220, 0.5)) &&
         wave::writeWave(base + kDemoSampleFiles[2], wave::sweep(300, 1200, 0.4)) &&
         wave::writeWave(base + kDemoSampleFiles[3], wave::sweep(1200, 200, 0.4)) &&
         wave::writeWave(base + kDemoMusicFile, wave::arpeggioLoop());
}
