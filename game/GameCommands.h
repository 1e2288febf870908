// Every runtime command the game uses, in one place.
#pragma once

#include "device/InputCommands.h"
#include "engine/FrameCommands.h"
#include "files/DirectoryCommands.h"
#include "files/FileChannelCommands.h"
#include "files/IniCommands.h"
#include "files/PlatformCommands.h"
#include "gfx2d/FontCommands.h"
#include "gfx2d/PrimitiveCommands.h"
#include "gfx2d/RendererCommands.h"
#include "gfx2d/SpriteCommands.h"
#include "runtime/NumberCommands.h"
#include "runtime/SystemCommands.h"
#include "runtime/TextCommands.h"
