// The module runtime's once (i686, where the link redirects the threads library's pthread_once to
// it): an initialiser that needs its own once stops the program as a function-local static does,
// instead of waiting for itself. Its rerun after an exception, on several threads at once, is
// tested by the load/free soak's threads probe (tests/soak/threads_probe_dll.cpp).
#include <windows.h>

#include <gtest/gtest.h>

#include <mutex>
#include <string>

#include "tests/support/RunProgram.h"

namespace {

#if defined(__i386__)
// Run by the test below in a process of its own: it aborts.
TEST(ModuleRuntime, DISABLED_OnceEnteredAgainByItsInitialiser) {
  static std::once_flag Once;
  std::call_once(Once, [] { std::call_once(Once, [] {}); });
}

TEST(ModuleRuntime, AOnceEnteredAgainByItsOwnInitialiserAborts) {
  const TProgramRun Run = RunOwnTest("ModuleRuntime.DISABLED_OnceEnteredAgainByItsInitialiser");
  EXPECT_EQ(Run.ExitCode, 3u) << "abort's exit code (99: it waited for itself until the deadline)\n" << Run.Text();
}
#endif

}  // namespace
