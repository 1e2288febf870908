// The platform information command over PlatformInfo.
#include "commands/files/PlatformCommands.h"

#include "files/PlatformInfo.h"

RuntimeString cmdPlatformInfo(const RuntimeString& keyword) {
  return RuntimeString(platformInfo(keyword.cStr()).c_str());
}
