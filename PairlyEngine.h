// PairlyEngine.h: the whole command set of the engine in one include.
//
//   #include <PairlyEngine.h>
//   void bounceMain() { ... cmdDrawSprite(1, x, y); cmdPresentFrame(); ... }
//   int main(int argc, char** argv) { return runEngine(argc, argv, {.title = "Bounce"}, bounceMain); }
//
// Every command (cmd...) of every subsystem, the values they take (Number, RuntimeString, the
// arrays) and the entry runEngine. docs/commands.md lists the commands with what they do; the
// reference check (scripts/gen-command-docs --check) fails when a command header is missing here.
#pragma once

#include "commands/device/InputCommands.h"
#include "commands/device/InputLineCommands.h"
#include "commands/files/DirectoryCommands.h"
#include "commands/files/FileChannelCommands.h"
#include "commands/files/IniCommands.h"
#include "commands/files/PlatformCommands.h"
#include "commands/gfx2d/FontCommands.h"
#include "commands/gfx2d/PrimitiveCommands.h"
#include "commands/gfx2d/RendererCommands.h"
#include "commands/gfx2d/SpriteCommands.h"
#include "commands/gfx3d/ObjectCommands.h"
#include "commands/gfx3d/SceneCommands.h"
#include "commands/net/HttpCommands.h"
#include "commands/net/NetCommands.h"
#include "commands/pathfind/PathfindCommands.h"
#include "commands/runtime/FrameCommands.h"
#include "commands/runtime/NumberCommands.h"
#include "commands/runtime/SystemCommands.h"
#include "commands/runtime/TextCommands.h"
#include "commands/sound/SoundCommands.h"
#include "device/KeyCodes.h"
#include "engine/EngineMain.h"
#include "runtime/Number.h"
#include "runtime/RuntimeArray.h"
#include "runtime/RuntimeString.h"
