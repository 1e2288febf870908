// Answers to questions about the machine the program runs on, selected by keyword.
//
// Owns no state; the identification read goes through DeviceIdentification.h.
#pragma once

#include <ctime>
#include <string>

// The local time t as year-month-day hour:minute:second, each a plain decimal number.
std::string formatLocalTime(std::time_t t);

// The answer for keyword (compared after folding a-z to upper case): "" gives "LINUX", "DEVICE"
// "GP2X", "TIME" the local time, "ID" the device identification; anything else, and an
// identification that cannot be read, gives "NO_DATA".
std::string platformInfo(const char* keyword);
