// Storage of the runtime's process-wide values; see RuntimeGlobals.h.
#include "runtime/RuntimeGlobals.h"

StartupConfig startupConfig;
RuntimeString commandLine;
RuntimeString windowTitle;
Number errorCode = 0;
Number errorLine = 0;
Number currentLine = 0;
Number currentModule = 0;
RuntimeString programDirectory;
