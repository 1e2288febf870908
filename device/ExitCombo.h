// Whether holding both volume buttons ends the program: the frame command checks it at every present,
// the wait for input while it waits. The game switches it with cmdSetExitCombo; it starts enabled and
// outlives any one input device.
#pragma once

extern bool exitComboEnabled;
