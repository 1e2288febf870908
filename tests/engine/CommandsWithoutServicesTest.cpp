// Commands called with an empty service registry (before start-up, after the end sequence) give
// their silent answers through the registry's accessors: 0, false or their sentinel, output
// arguments cleared or left alone as each command has it, and no wait that never ends.
#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "commands/device/InputCommands.h"
#include "commands/device/InputLineCommands.h"
#include "commands/gfx2d/FontCommands.h"
#include "commands/gfx2d/PrimitiveCommands.h"
#include "commands/gfx2d/RendererCommands.h"
#include "commands/gfx2d/SpriteCommands.h"
#include "commands/gfx3d/ObjectCommands.h"
#include "commands/gfx3d/SceneCommands.h"
#include "commands/runtime/FrameCommands.h"
#include "commands/sound/SoundCommands.h"
#include "registry/Services.h"

namespace {

// What an output argument holds before the call, to tell "cleared" from "left alone".
constexpr Number kUntouched = 7;

// One command checked without services: its name, a call that gives its answer followed by its
// outputs, and the vector that call must return.
struct SilentCase {
  std::string name;
  // Calls the command and gives its answer followed by its output arguments.
  std::function<std::vector<Number>()> call;
  std::vector<Number> expected;
};

// A failing case is printed by its name.
void PrintTo(const SilentCase& silentCase, std::ostream* out) { *out << silentCase.name; }

class CommandWithoutServices : public ::testing::TestWithParam<SilentCase> {};

// All six registry pointers must be null, so every case runs with no service in place.
TEST_P(CommandWithoutServices, GivesItsSilentAnswer) {
  ASSERT_EQ(renderer, nullptr);
  ASSERT_EQ(rainbows3D, nullptr);
  ASSERT_EQ(inputDevice, nullptr);
  ASSERT_EQ(audioDevice, nullptr);
  ASSERT_EQ(soundSlots, nullptr);
  ASSERT_EQ(netService, nullptr);
  EXPECT_EQ(GetParam().call(), GetParam().expected);
}

// A command without an answer of its own: it must return (and not crash).
std::vector<Number> returns(const std::function<void()>& command) {
  // If the command waits forever or crashes, the test never gets to compare the empty vector.
  command();
  return {};
}

// Every output starts at kUntouched, so a 0 shows an output was cleared and a 7 shows it was left
// alone. Most answers are 0 or kFalse, but SaveObject answers kTrue and PlaySound answers -1.
const SilentCase kCases[] = {
    // The renderer.
    {"GetScreenSize",
     [] {
       // Both sizes must come back 0, not 7.
       Number width = kUntouched, height = kUntouched;
       cmdGetScreenSize(width, height);
       return std::vector<Number>{width, height};
     },
     {0, 0}},
    {"GetDisplayFlag", [] { return std::vector<Number>{cmdGetDisplayFlag()}; }, {kFalse}},
    {"SetViewport", [] { return returns([] { cmdSetViewport(0, 0, 10, 10); }); }, {}},
    {"LimitFrameRate", [] { return returns([] { cmdLimitFrameRate(30); }); }, {}},
    {"LoadBackground", [] { return returns([] { cmdLoadBackground("background.bmp"); }); }, {}},
    {"ClearBackground", [] { return returns([] { cmdClearBackground(); }); }, {}},
    {"GrabBackground", [] { return returns([] { cmdGrabBackground(); }); }, {}},
    {"FadeToImage", [] { return returns([] { cmdFadeToImage("picture.bmp"); }); }, {}},
    {"LoadSprite", [] { return std::vector<Number>{cmdLoadSprite(1, "sprite.bmp")}; }, {kFalse}},
    {"GrabSprite", [] { return returns([] { cmdGrabSprite(1, 0, 0, 8, 8); }); }, {}},
    {"GetSpriteSize",
     [] {
       Number width = kUntouched, height = kUntouched;
       cmdGetSpriteSize(1, width, height);
       return std::vector<Number>{width, height};
     },
     {0, 0}},
    {"DrawSprite", [] { return returns([] { cmdDrawSprite(1, 0, 0); }); }, {}},
    {"DrawSpriteZoomed", [] { return returns([] { cmdDrawSpriteZoomed(1, 0, 0, 2, 2); }); }, {}},
    {"SpritesCollide", [] { return std::vector<Number>{cmdSpritesCollide(1, 0, 0, 2, 0, 0)}; }, {kFalse}},
    {"SaveSprite", [] { return std::vector<Number>{cmdSaveSprite(1, "/no-such-folder/sprite.bmp")}; }, {kFalse}},
    {"PrintText", [] { return returns([] { cmdPrintText("text", 0, 0); }); }, {}},
    {"GetFontSize",
     [] {
       Number width = kUntouched, height = kUntouched;
       cmdGetFontSize(width, height);
       return std::vector<Number>{width, height};
     },
     {0, 0}},
    // The 3D state.
    {"LoadObject", [] { return std::vector<Number>{cmdLoadObject("model.md2", 1)}; }, {kFalse}},
    {"SaveObjectAnswersTrue", [] { return std::vector<Number>{cmdSaveObject("/no-such-folder/model", 1)}; }, {kTrue}},
    {"CountObjectVertices", [] { return std::vector<Number>{cmdCountObjectVertices(1)}; }, {0}},
    {"StartObject", [] { return std::vector<Number>{cmdStartObject(1)}; }, {0}},
    {"AddVertex", [] { return std::vector<Number>{cmdAddVertex(1, 2, 3, 0, 0, 0)}; }, {0}},
    {"CollideSphere", [] { return std::vector<Number>{cmdCollideSphere(1, 0, 0, 0, 0, 1)}; }, {kFalse}},
    {"CollideBox", [] { return std::vector<Number>{cmdCollideBox(1, 0, 0, 0, 0, 1, 1)}; }, {kFalse}},
    {"CollideRay", [] { return std::vector<Number>{cmdCollideRay(1, 0, 0, 0, 0, 0, 0, 1)}; }, {0}},
    {"BeginScene3D", [] { return std::vector<Number>{cmdBeginScene3D(1, 100, 60)}; }, {0}},
    {"SetCamera", [] { return std::vector<Number>{cmdSetCamera(0, 0, 5, 0, 0, 0)}; }, {0}},
    {"Rotate", [] { return std::vector<Number>{cmdRotate(45, 0, 1, 0)}; }, {0}},
    {"DrawObject", [] { return std::vector<Number>{cmdDrawObject(1, 0, 0, 0, 0)}; }, {0}},
    {"DrawPolygon", [] { return std::vector<Number>{cmdDrawPolygon()}; }, {0}},
    {"Project3DLeavesItsOutputs",
     [] {
       // Project3D answers 0 and leaves all three outputs at 7, where the size commands clear
       // theirs.
       Number x = kUntouched, y = kUntouched, depth = kUntouched;
       const Number answer = cmdProject3D(1, 2, 3, x, y, depth);
       return std::vector<Number>{answer, x, y, depth};
     },
     {0, kUntouched, kUntouched, kUntouched}},
    {"Unproject3DLeavesItsOutputs",
     [] {
       Number x = kUntouched, y = kUntouched, z = kUntouched;
       const Number answer = cmdUnproject3D(1, 2, 0.5, x, y, z);
       return std::vector<Number>{answer, x, y, z};
     },
     {0, kUntouched, kUntouched, kUntouched}},
    // The input device, alone and with the renderer.
    {"GetPointer",
     [] {
       // The pointer command clears all four outputs to 0.
       Number x = kUntouched, y = kUntouched, button1 = kUntouched, button2 = kUntouched;
       cmdGetPointer(x, y, button1, button2);
       return std::vector<Number>{x, y, button1, button2};
     },
     {0, 0, 0, 0}},
    {"JoystickButton", [] { return std::vector<Number>{cmdJoystickButton(0, 0)}; }, {kFalse}},
    {"WaitInput", [] { return returns([] { cmdWaitInput(); }); }, {}},
    {"WaitPointerClick", [] { return returns([] { cmdWaitPointerClick(); }); }, {}},
    {"InputNumber",
     [] {
       // InputNumber sets the variable to 0 instead of leaving it at 7.
       Number value = kUntouched;
       cmdInputNumber(value, 0, 0);
       return std::vector<Number>{value};
     },
     {0}},
    {"PresentFrame", [] { return returns([] { cmdPresentFrame(); }); }, {}},
    // The sound services.
    {"PlaySound", [] { return std::vector<Number>{cmdPlaySound(0, 0, 1)}; }, {-1}},
    {"SoundPlaying", [] { return std::vector<Number>{cmdSoundPlaying(0)}; }, {kFalse}},
    {"StopSounds", [] { return returns([] { cmdStopSounds(); }); }, {}},
};

// Each test takes its case's name, so a failure shows which command broke.
INSTANTIATE_TEST_SUITE_P(Commands, CommandWithoutServices, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<SilentCase>& info) { return info.param.name; });

// The text-input line needs both the keyboard and the screen; without them the text stays as it was.
TEST(InputLineWithoutServices, LeavesTheTextAlone) {
  // Here the text starts with a value that differs from what the fixture-based input-line tests
  // type, so an unchanged string shows the call edited nothing.
  RuntimeString text = "File:";
  cmdInputLine(text, 0, 100);
  EXPECT_STREQ(text.cStr(), "File:");
}

}  // namespace
