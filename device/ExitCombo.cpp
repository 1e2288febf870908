// Storage of the exit-combination setting; see ExitCombo.h.
#include "device/ExitCombo.h"

bool exitComboEnabled = true;
