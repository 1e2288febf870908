// The end command and the console commands.
#include "commands/runtime/SystemCommands.h"

#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>

#include "runtime/RuntimeError.h"
#include "runtime/RuntimeGlobals.h"

void cmdEnd() { raiseRuntimeError(kNormalEnd); }

RuntimeString cmdCommandLine() { return commandLine; }

void cmdPrintConsole(const RuntimeString& text) { std::fputs(text.cStr(), stdout); }

Number cmdRunCommand(const RuntimeString& command, Number wait, Number& exitStatus) {
  // Running the game's own command text is what this command is for; it goes to the shell as is.
  RuntimeString line(command);
  if (wait == 0) line.append(" &");
  // Renderer: remember displayFlag and clear it while the command runs.
  std::fflush(nullptr);  // keep our output ahead of the command's
  const int status = std::system(line.cStr());
  // Renderer: set displayFlag again if it was set before.
  exitStatus = status != -1 && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return 1;
}
