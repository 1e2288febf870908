// Storage of the process-wide service pointers; see Services.h for who owns them.
#include "registry/Services.h"

OpenGLRainbows* renderer = nullptr;
InputDevice* inputDevice = nullptr;
AudioDevice* audioDevice = nullptr;
SoundSlots* soundSlots = nullptr;
NetService* netService = nullptr;
Rainbows3D* rainbows3D = nullptr;
FileResolver* fileResolvers[2] = {nullptr, nullptr};
