// A button source that plays a script of held buttons, frame by frame.
//
// Script format (plain text, one instruction per line):
//   hold N [BUTTON ...]    hold the named buttons (none when the list is empty) for N frames
//   # ...                  comment, also after an instruction; blank lines are ignored
// Button names are the GPIO bits: UP UPLEFT LEFT DOWNLEFT DOWN DOWNRIGHT RIGHT UPRIGHT START SELECT
// L R A B X Y VOLUP VOLDOWN STICK (upper case as written; lower case is accepted too). After the
// last instruction nothing is held.
//
// Limits and failure: the text is untrusted. N is a whole decimal number from 0 to 1,000,000,000;
// a script may hold at most 1,000,000 instructions. Anything else (an unknown word or name, a
// missing or malformed count) rejects the whole script with a message naming the line; a rejected
// script holds nothing. Parsing never allocates per frame, only per instruction.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "device/GpioSource.h"

struct ReplayStep {
  uint64_t frames = 0;
  uint32_t word = 0;
};

// The result of reading a script: the steps, or the reason it was rejected.
struct ReplayScript {
  std::vector<ReplayStep> steps;
  std::string error;  // empty when the script was accepted
  bool ok() const { return error.empty(); }
};

// Parses script text (see the format above).
ReplayScript parseReplayScript(std::string_view text);
// The GPIO bit of a button name, or 0 for an unknown name.
uint32_t replayButtonBit(std::string_view name);

class ReplayGpioSource final : public GpioSource {
 public:
  explicit ReplayGpioSource(std::vector<ReplayStep> steps);

  bool open() override { return true; }
  // Every read between two frames gives that frame's word.
  bool read(uint32_t& word) override;
  // Moves on to the next frame.
  void beginFrame() override;

  // Frames begun so far (frame 0 is the one before the first present).
  uint64_t frame() const { return frameNumber; }

 private:
  void settle();

  std::vector<ReplayStep> steps;
  size_t stepIndex = 0;
  uint64_t frameInStep = 0;
  uint64_t frameNumber = 0;
};
