// Where the running program's executable file is: the program directory and the pack file that
// may be appended to the program both come from it.
//
// findProgramFile is one seam with two realisations (engine/host/, engine/console/); the helper
// below is portable.
#pragma once

#include "runtime/RuntimeString.h"

// The absolute path of the running program's executable file, symbolic links resolved; empty when
// it cannot be found. argumentZero is the process's argv[0] (null when unknown), the last resort.
RuntimeString findProgramFile(const char* argumentZero);

// argv[0] resolved the way the shell found the program: a name containing '/' is taken relative to
// the current directory, a bare name is looked up in the ':'-separated folders of searchPath (an
// empty folder meaning the current one). The absolute path of the executable file with symbolic
// links resolved, or empty when there is none.
RuntimeString programFileFromArgumentZero(const char* argumentZero, const char* searchPath);
