// What --help shows: the engine's options in the form the program reads them, then the game's.
#include <cstdio>
#include <string>

#include "engine/host/ReplayHarness.h"

// Prints the usage text for the given option form to `to`. The strict harness form gets a fixed
// usage line with required `--data` and `--script` and lists only those two. Any other form gets a
// generic line, followed by the engine's options. Both forms then share the seed, frame-limit,
// dump and help lines. Only non-harness forms with a non-null `description.gameOptions` get a
// final section, headed by `description.title` (or the program name when it is null). That section
// ends in a newline only when the game's text lacks one, so `"--shot FILE"` gains one while
// `"...\n"` does not.
void printEngineUsage(std::FILE* to, const std::string& programName, OptionForm form,
                      const GameDescription& description) {
  const char* name = programName.c_str();
  if (form == OptionForm::kHarnessOnly) {
    std::fprintf(to,
                 "usage: %s --data DIR --script FILE [--seed N] [--max-frames N] [--dump-dir D --dump-every K]\n"
                 "Replays the game headless: its buttons come from the script, its clock is virtual.\n",
                 name);
  } else {
    std::fprintf(to, "usage: %s [engine options]%s\n", name,
                 description.gameOptions != nullptr ? " [game options and arguments]" : " [arguments]");
  }
  std::fprintf(to, "%s",
               form == OptionForm::kHarnessOnly
                   ? "  --data DIR            the folder that stands in for the program's own (its files)\n"
                     "  --script FILE         the replay script (also --replay FILE)\n"
                   : "Engine options:\n"
                     "  --headless            no window: frames are composed but not shown\n"
                     "  --replay SCRIPT       buttons from a replay script, in virtual time (also --script)\n"
                     "  --data DIR            the folder that stands in for the program's own\n");
  std::fprintf(to,
               "  --seed N              start the random generator from N (0 to 4294967295)\n"
               "  --max-frames N        end the program normally after N frames\n"
               "  --dump-dir D --dump-every K\n"
               "                        save every K-th frame as D/frame-NNNNNN.bmp\n"
               "  -h, --help            show this and exit\n");
  if (form != OptionForm::kHarnessOnly && description.gameOptions != nullptr) {
    const std::string own = description.gameOptions;
    std::fprintf(to, "Options of %s:\n%s%s", description.title != nullptr ? description.title : name, own.c_str(),
                 !own.empty() && own.back() == '\n' ? "" : "\n");
  }
}
