// AudioDevice: the open SDL_mixer output (44100 Hz, signed 16-bit little-endian, stereo, 256-frame
// buffers, 16 mixing channels).
//
// It owns the mixer from construction to destruction and nothing else: samples belong to
// SoundSlots, the music track to Music. A device that failed to open stays usable; every mixer call
// made through it then simply fails.
#pragma once

#include <cstdint>

// The output format the mixer reports after opening (what SDL actually granted).
struct MixerSpec {
  int frequency = 0;
  uint16_t format = 0;
  int channels = 0;
};

class AudioDevice {
 public:
  static constexpr int kFrequency = 44100;
  static constexpr uint16_t kFormat = 0x8010;  // signed 16-bit little-endian samples
  static constexpr int kChannels = 2;
  static constexpr int kBufferFrames = 256;
  static constexpr int kMixingChannels = 16;

  // Opens the mixer; on failure the device is left closed and no error is raised.
  AudioDevice();
  // Closes the mixer if this device opened it.
  ~AudioDevice();
  AudioDevice(const AudioDevice&) = delete;
  AudioDevice& operator=(const AudioDevice&) = delete;

  // The format SDL granted; all zero when the mixer is not open.
  MixerSpec grantedSpec() const;

  // True when the mixer opened.
  bool opened = false;
};
