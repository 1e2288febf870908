// The process-wide service objects, reached through process-wide pointers.
//
// Only start-up creates them and only the end sequence destroys them (Rainbows3D lives until the
// process ends). A pointer is null before start-up, after the end sequence, and for a service
// that failed to start. Services are declared here by name only; include the service's own header
// to use it.
#pragma once

class OpenGLRainbows;
class InputDevice;
class AudioDevice;
class SoundSlots;
class NetService;
class Rainbows3D;
class FileResolver;

extern OpenGLRainbows* renderer;
extern InputDevice* inputDevice;
extern AudioDevice* audioDevice;
extern SoundSlots* soundSlots;
extern NetService* netService;
extern Rainbows3D* rainbows3D;
// The two resolver contexts; every lookup uses [1], [0] is only created, set and destroyed.
extern FileResolver* fileResolvers[2];
