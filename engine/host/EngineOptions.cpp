// The engine's options (see EngineOptions.h).
#include "engine/host/EngineOptions.h"

#include <cstring>

namespace {

// Only decimal digits are accepted, with no sign or spaces, and at most 19 of them, so value * 10
// + digit cannot overflow 64 bits. The bound is checked last: with largest UINT32_MAX,
// "4294967296" parses but fails. On failure value may hold a partial number.
bool parseWhole(const char* text, uint64_t largest, uint64_t& value) {
  if (text == nullptr || *text == '\0' || std::strlen(text) > 19) return false;
  value = 0;
  for (const char* p = text; *p != '\0'; ++p) {
    if (*p < '0' || *p > '9') return false;
    value = value * 10 + static_cast<uint64_t>(*p - '0');
  }
  return value <= largest;
}

}  // namespace

// Exactly these seven take a value; --headless and --help take none and are handled by
// parseEngineOptions itself.
bool engineOptionTakesValue(std::string_view option) {
  return option == "--data" || option == "--replay" || option == "--script" || option == "--seed" ||
         option == "--max-frames" || option == "--dump-dir" || option == "--dump-every";
}

bool applyEngineOption(EngineOptions& options, std::string_view option, const std::string& value, std::string& error) {
  uint64_t number = 0;
  if (option == "--data") {
    options.dataDir = value;
  } else if (option == "--replay" || option == "--script") {
    options.scriptPath = value;
  } else if (option == "--seed") {
    if (!parseWhole(value.c_str(), UINT32_MAX, number)) {
      error = "--seed takes a whole number from 0 to 4294967295";
      return false;
    }
    options.seed = static_cast<uint32_t>(number);
  } else if (option == "--max-frames") {
    if (!parseWhole(value.c_str(), UINT64_MAX / 2, number)) {
      error = "--max-frames takes a whole number";
      return false;
    }
    // 0 is accepted here, unlike --dump-every.
    options.maxFrames = number;
  } else if (option == "--dump-dir") {
    options.dumpDir = value;
  } else if (option == "--dump-every") {
    // 0 is refused because a dumpEvery of 0 means no dumping in the pairing check of
    // parseEngineOptions.
    if (!parseWhole(value.c_str(), UINT64_MAX / 2, number) || number == 0) {
      error = "--dump-every takes a whole number from 1 up";
      return false;
    }
    options.dumpEvery = number;
  } else {
    // parseEngineOptions passes only options engineOptionTakesValue accepts, so this branch serves
    // callers such as the page's aliases.
    error = "unknown option " + std::string(option);
    return false;
  }
  return true;
}

std::optional<EngineOptions> parseEngineOptions(int argc, char** argv, OptionForm form, std::string& error) {
  EngineOptions options;
  // The harness form is headless from the start; in the other forms only --headless makes it so.
  options.headless = form == OptionForm::kHarnessOnly;
  for (int i = 1; i < argc; ++i) {
    const std::string option = argv[i] != nullptr ? argv[i] : "";
    // --help ends the reading at once, so later mistakes are not reported: "--help --seed x" shows
    // the usage.
    if (option == "--help" || option == "-h") {
      options.help = true;
      return options;
    }
    if (option == "--headless") {
      options.headless = true;
      continue;
    }
    if (!engineOptionTakesValue(option)) {
      // With game options, every unknown argument is skipped, whether or not it starts with "--".
      if (form == OptionForm::kWithGameArguments) continue;  // the game's own
      // Without game options, arguments not starting with "--" pass: "level3" and even "-x" are
      // the game's, while "--level" is an error.
      if (form == OptionForm::kWithGameOperands && option.rfind("--", 0) != 0) continue;
      error = "unknown option " + option;
      return std::nullopt;
    }
    // The next argument is taken as the value even when it looks like an option: "--seed
    // --headless" fails as a bad seed.
    const char* value = i + 1 < argc ? argv[i + 1] : nullptr;
    if (value == nullptr) {
      error = option + " needs a value";
      return std::nullopt;
    }
    // Skipping the value keeps it from being read as an option on the next pass.
    ++i;
    if (!applyEngineOption(options, option, value, error)) return std::nullopt;
  }
  if (form == OptionForm::kHarnessOnly && (options.dataDir.empty() || options.scriptPath.empty())) {
    error = "--data and --script are required";
    return std::nullopt;
  }
  // Both or neither: a dump folder without an interval, or an interval without a folder, is
  // refused.
  if (options.dumpDir.empty() != (options.dumpEvery == 0)) {
    error = "--dump-dir and --dump-every go together";
    return std::nullopt;
  }
  return options;
}

std::optional<PageOptions> parsePageOptions(const std::vector<std::pair<std::string, std::string>>& parameters,
                                            std::string& error) {
  // Each page parameter and the command-line option whose reading it shares.
  struct Alias {
    const char* parameter;
    const char* option;
  };
  static constexpr Alias kAliases[] = {{"seed", "--seed"}, {"dump", "--dump-every"}};
  PageOptions page;
  // A page never runs headless.
  page.engine.headless = false;
  for (const auto& [name, value] : parameters) {
    bool known = false;
    for (const Alias& alias : kAliases) {
      if (name != alias.parameter) continue;
      known = true;
      // The option's message loses everything up to its first space, so "--seed takes a whole
      // number…" becomes "seed=: takes a whole number…".
      if (!applyEngineOption(page.engine, alias.option, value, error)) {
        error = name + "=: " + error.substr(error.find(' ') + 1);
        return std::nullopt;
      }
    }
    // Names matched by neither an alias nor the checks below are the game's and are passed over.
    if (known) continue;
    if (name == "script") {
      page.scriptText = value;
      // A script always brings the virtual clock.
      page.virtualClock = true;
    } else if (name == "clock") {
      if (value != "virtual" && value != "real") {
        error = "clock=: takes virtual or real";
        return std::nullopt;
      }
      // clock=real cannot undo a virtual clock chosen by a script or an earlier clock=virtual, so
      // "script=…&clock=real" still runs in virtual time.
      page.virtualClock = page.virtualClock || value == "virtual";
    }
  }
  return page;
}
