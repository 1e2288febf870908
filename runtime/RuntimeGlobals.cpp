// Storage of the runtime's process-wide values; see RuntimeGlobals.h.
#include "runtime/RuntimeGlobals.h"

StartupConfig startupConfig;
RuntimeString commandLine;
RuntimeString windowTitle;
Number currentModule = 0;
RuntimeString programDirectory;
