// The replay script: parsing and playing held buttons frame by frame.
#include "device/ReplayGpioSource.h"

#include <cctype>
#include <utility>

namespace {

// Upper bound for a hold count; parseCount rejects anything larger.
constexpr uint64_t kMostFramesPerStep = 1000000000;
constexpr size_t kMostSteps = 1000000;

struct NamedBit {
  std::string_view name;
  uint32_t bit;
};

// replayButtonBit searches this table in order and compares against an upper-cased copy of the
// name, so each entry must be written in upper case.
constexpr NamedBit kButtonNames[] = {
    {"UP", kGpioUp},
    {"UPLEFT", kGpioUpLeft},
    {"LEFT", kGpioLeft},
    {"DOWNLEFT", kGpioDownLeft},
    {"DOWN", kGpioDown},
    {"DOWNRIGHT", kGpioDownRight},
    {"RIGHT", kGpioRight},
    {"UPRIGHT", kGpioUpRight},
    {"START", kGpioStart},
    {"SELECT", kGpioSelect},
    {"L", kGpioL},
    {"R", kGpioR},
    {"A", kGpioA},
    {"B", kGpioB},
    {"X", kGpioX},
    {"Y", kGpioY},
    {"VOLUP", kGpioVolumeUp},
    {"VOLDOWN", kGpioVolumeDown},
    {"STICK", kGpioStickPush},
};

// Newline is missing because the text is already split into lines before words are taken.
bool isSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f'; }

// Splits off the next blank-separated word of `line`; empty at the end.
std::string_view nextWord(std::string_view& line) {
  size_t start = 0;
  while (start < line.size() && isSpace(line[start])) ++start;
  size_t end = start;
  while (end < line.size() && !isSpace(line[end])) ++end;
  std::string_view word = line.substr(start, end - start);
  // Drops only up to the end of the word, so the rest starts at its delimiter; the next call skips
  // that.
  line.remove_prefix(end);
  return word;
}

bool parseCount(std::string_view word, uint64_t& count) {
  // Ten digits at most: even 9999999999 times ten fits in 64 bits, so the loop cannot overflow
  // before the range check.
  if (word.empty() || word.size() > 10) return false;
  count = 0;
  for (char c : word) {
    if (c < '0' || c > '9') return false;
    count = count * 10 + static_cast<uint64_t>(c - '0');
  }
  return count <= kMostFramesPerStep;
}

}  // namespace

// Matching is case-blind: "upLeft" becomes "UPLEFT" and gives kGpioUpLeft.
uint32_t replayButtonBit(std::string_view name) {
  std::string upper(name);
  for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  for (const NamedBit& entry : kButtonNames) {
    if (entry.name == upper) return entry.bit;
  }
  return 0;
}

ReplayScript parseReplayScript(std::string_view text) {
  ReplayScript script;
  size_t lineNumber = 0;
  // Clearing the steps makes a rejected script hold nothing; the message carries the line number
  // reached so far.
  const auto reject = [&script, &lineNumber](const std::string& why) {
    script.steps.clear();
    script.error = "line " + std::to_string(lineNumber) + ": " + why;
    return script;
  };
  while (!text.empty()) {
    ++lineNumber;
    const size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    // A last line without a newline consumes the rest of the text.
    text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
    // The comment is cut before splitting words, so "hold 5 A # jump" parses as hold 5 A.
    if (const size_t hash = line.find('#'); hash != std::string_view::npos) line = line.substr(0, hash);

    const std::string_view verb = nextWord(line);
    if (verb.empty()) continue;
    if (verb != "hold") return reject("unknown instruction \"" + std::string(verb) + "\" (expected hold)");
    ReplayStep step;
    const std::string_view count = nextWord(line);
    if (!parseCount(count, step.frames)) {
      return reject("frame count \"" + std::string(count) + "\" is not a whole number from 0 to 1000000000");
    }
    for (std::string_view name = nextWord(line); !name.empty(); name = nextWord(line)) {
      const uint32_t bit = replayButtonBit(name);
      if (bit == 0) return reject("unknown button \"" + std::string(name) + "\"");
      step.word |= bit;
    }
    if (script.steps.size() >= kMostSteps) return reject("more than 1000000 instructions");
    // A hold of 0 frames is checked but not stored, so it takes no room against the step limit.
    if (step.frames > 0) script.steps.push_back(step);
  }
  return script;
}

ReplayGpioSource::ReplayGpioSource(std::vector<ReplayStep> script) : steps(std::move(script)) {}

bool ReplayGpioSource::read(uint32_t& word) {
  // Past the last step nothing is held.
  word = stepIndex < steps.size() ? steps[stepIndex].word : 0;
  return true;
}

// With steps {2, A} then {1, B}: A is read in frames 0 and 1, B in frame 2, and nothing from frame
// 3 on.
void ReplayGpioSource::beginFrame() {
  ++frameNumber;
  ++frameInStep;
  settle();
}

void ReplayGpioSource::settle() {
  // Loops because a step's frames may be 0 when the vector comes from outside the parser.
  while (stepIndex < steps.size() && frameInStep >= steps[stepIndex].frames) {
    frameInStep = 0;
    ++stepIndex;
  }
}
