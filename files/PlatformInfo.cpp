// Platform information by keyword.
#include "files/PlatformInfo.h"

#include <cstdio>

#include "files/DeviceIdentification.h"

std::string formatLocalTime(std::time_t t) {
  std::tm parts{};
  // Failure of localtime_r gives the same "NO_DATA" as an unknown keyword.
  if (localtime_r(&t, &parts) == nullptr) return "NO_DATA";
  char text[96];
  // The tm fields count years from 1900 and months from 0; no field is zero-padded, so a minute of
  // 7 prints as 7.
  std::snprintf(text, sizeof text, "%d-%d-%d %d:%d:%d", parts.tm_year + 1900, parts.tm_mon + 1, parts.tm_mday,
                parts.tm_hour, parts.tm_min, parts.tm_sec);
  return text;
}

std::string platformInfo(const char* keyword) {
  std::string upper = keyword;
  // Only ASCII a-z fold; all other bytes compare as they are.
  for (char& c : upper)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
  if (upper.empty()) return "LINUX";
  if (upper == "DEVICE") return "GP2X";
  if (upper == "TIME") return formatLocalTime(std::time(nullptr));
  if (upper == "ID") {
    std::string text;
    std::unique_ptr<I2cBus> bus = openIdentificationBus();
    // A null bus or a failed read falls through to "NO_DATA".
    if (bus != nullptr && readDeviceIdentification(*bus, text)) return text;
  }
  return "NO_DATA";
}
