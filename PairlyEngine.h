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

#include "device/InputCommands.h"
#include "device/InputLineCommands.h"
#include "engine/EngineMain.h"
#include "engine/FrameCommands.h"
#include "files/DirectoryCommands.h"
#include "files/FileChannelCommands.h"
#include "files/IniCommands.h"
#include "files/PlatformCommands.h"
#include "gfx2d/FontCommands.h"
#include "gfx2d/PrimitiveCommands.h"
#include "gfx2d/RendererCommands.h"
#include "gfx2d/SpriteCommands.h"
#include "gfx3d/ObjectCommands.h"
#include "gfx3d/SceneCommands.h"
#include "net/HttpCommands.h"
#include "net/NetCommands.h"
#include "pathfind/PathfindCommands.h"
#include "runtime/Number.h"
#include "runtime/NumberCommands.h"
#include "runtime/RuntimeArray.h"
#include "runtime/RuntimeString.h"
#include "runtime/SystemCommands.h"
#include "runtime/TextCommands.h"
#include "sound/SoundCommands.h"
