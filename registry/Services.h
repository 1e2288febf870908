// The process-wide service objects, reached through process-wide pointers, and the accessors
// through which commands reach them.
//
// Only start-up creates them and only the end sequence destroys them (Rainbows3D lives until the
// process ends). A pointer is null before start-up, after the end sequence, and for a service
// that failed to start. Services are declared here by name only; include the service's own header
// to use it.
//
// Commands never read the pointers themselves: each subsystem has one accessor (withRenderer,
// withScene, withInput, withAudio, withSoundSlots, withNet) that runs the command's body with the
// service when it exists and otherwise answers the command's silent result, so the rule "no
// service, no effect" lives here once:
//
//   withScene([&](Rainbows3D& scene) { clearDepth(scene); });
//   return withNet(kFalse, [&](NetService& net) { return toTruth(net.host(port)); });
//
// Without a silent result the answer is the body's result type value-initialised (0, false, null,
// an empty string or record, nothing for void). Start-up, the end sequence, tests and benchmarks
// set the pointers directly.
#pragma once

#include <type_traits>
#include <utility>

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

// Runs body(*service) when service exists; otherwise answers the body's result type
// value-initialised.
template <class Service, class Body>
auto withService(Service* service, Body&& body) -> std::invoke_result_t<Body&, Service&> {
  using Result = std::invoke_result_t<Body&, Service&>;
  if (service == nullptr) {
    if constexpr (std::is_void_v<Result>)
      return;
    else
      return Result{};
  }
  return body(*service);
}

// Runs body(*service) when service exists; otherwise answers silent.
template <class Service, class Silent, class Body>
auto withService(Service* service, Silent&& silent, Body&& body) -> std::invoke_result_t<Body&, Service&> {
  if (service == nullptr) return std::forward<Silent>(silent);
  return body(*service);
}

// The renderer (OpenGLRainbows): withRenderer([silent,] body).
template <class... Arguments>
auto withRenderer(Arguments&&... arguments) {
  return withService(renderer, std::forward<Arguments>(arguments)...);
}

// The 3D state (Rainbows3D): withScene([silent,] body).
template <class... Arguments>
auto withScene(Arguments&&... arguments) {
  return withService(rainbows3D, std::forward<Arguments>(arguments)...);
}

// The input device (InputDevice): withInput([silent,] body).
template <class... Arguments>
auto withInput(Arguments&&... arguments) {
  return withService(inputDevice, std::forward<Arguments>(arguments)...);
}

// The audio device (AudioDevice), which holds the mixer open: withAudio([silent,] body).
template <class... Arguments>
auto withAudio(Arguments&&... arguments) {
  return withService(audioDevice, std::forward<Arguments>(arguments)...);
}

// The sample slots (SoundSlots): withSoundSlots([silent,] body).
template <class... Arguments>
auto withSoundSlots(Arguments&&... arguments) {
  return withService(soundSlots, std::forward<Arguments>(arguments)...);
}

// The message service (NetService): withNet([silent,] body).
template <class... Arguments>
auto withNet(Arguments&&... arguments) {
  return withService(netService, std::forward<Arguments>(arguments)...);
}
