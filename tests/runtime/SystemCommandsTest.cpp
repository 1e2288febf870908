// The console commands: printing, the command line copy and running an outside command.
#include <gtest/gtest.h>

#include "commands/runtime/SystemCommands.h"
#include "runtime/RuntimeGlobals.h"

namespace {

TEST(PrintConsole, WritesTheTextAsItIs) {
  testing::internal::CaptureStdout();
  cmdPrintConsole("50% done");
  cmdPrintConsole("");
  cmdPrintConsole(" and more\n");
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "50% done and more\n");
}

TEST(CommandLineCommand, ReturnsACopy) {
  commandLine = "./pairly a ";
  RuntimeString copy = cmdCommandLine();
  copy.append("x");
  EXPECT_STREQ(commandLine.cStr(), "./pairly a ");
  EXPECT_STREQ(copy.cStr(), "./pairly a x");
  commandLine = "";
}

TEST(RunCommand, ReportsTheInterpretersStatus) {
  const struct {
    const char* command;
    Number wait;
    Number status;
  } cases[] = {
      {"exit 3", 1, 3},
      {"true", 1, 0},
      {"exit 3", 0, 0},  // in the background: the interpreter returns at once
      {"", 1, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.command);
    Number status = -7;
    EXPECT_EQ(cmdRunCommand(c.command, c.wait, status), 1);
    EXPECT_EQ(status, c.status);
  }
}

}  // namespace
