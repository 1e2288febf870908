// Every runtime command the game uses, in one place.
#pragma once

#include "commands/device/InputCommands.h"
#include "commands/files/DirectoryCommands.h"
#include "commands/files/FileChannelCommands.h"
#include "commands/files/IniCommands.h"
#include "commands/files/PlatformCommands.h"
#include "commands/gfx2d/FontCommands.h"
#include "commands/gfx2d/PrimitiveCommands.h"
#include "commands/gfx2d/RendererCommands.h"
#include "commands/gfx2d/SpriteCommands.h"
#include "commands/runtime/FrameCommands.h"
#include "commands/runtime/NumberCommands.h"
#include "commands/runtime/SystemCommands.h"
#include "commands/runtime/TextCommands.h"
