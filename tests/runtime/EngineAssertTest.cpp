// ENGINE_ASSERT: a broken invariant names its place and reason, then ends the process.
#include <gtest/gtest.h>

#include "runtime/EngineAssert.h"

namespace {

// Counts how often the condition runs, then checks that a false ENGINE_ASSERT dies with file,
// line, condition and reason, and that a true one is evaluated once, or not at all with assertions
// off.
int evaluations = 0;
bool countedTrue() {
  ++evaluations;
  return true;
}

TEST(EngineAssertDeathTest, FalseConditionPrintsFileLineConditionAndWhyThenAborts) {
#ifndef ENGINE_ASSERTIONS
  GTEST_SKIP() << "assertions are off in this build";
#endif
  const int limit = 3;
  EXPECT_DEATH(ENGINE_ASSERT(limit > 5, "the limit was raised at start-up"),
               "EngineAssertTest\\.cpp:[0-9]+: assertion failed: limit > 5: the limit was raised at start-up");
}

TEST(EngineAssertTest, TrueConditionIsEvaluatedOnceOnlyWhenAssertionsAreOn) {
  // The counter is global, so it is reset before each use.
  evaluations = 0;
  ENGINE_ASSERT(countedTrue(), "always holds");
#ifdef ENGINE_ASSERTIONS
  EXPECT_EQ(evaluations, 1);
#else
  EXPECT_EQ(evaluations, 0) << "off, the condition is not evaluated";
#endif
}

}  // namespace
