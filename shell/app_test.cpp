/*
 * Tests programID on Windows, bare and POSIX paths, and checks that Startup sets appID from the
 * process's own first argument and that a second Startup leaves it as it was.
 */
#include "shell/app.h"

#include <gtest/gtest.h>

namespace kd::shell {
namespace {

TEST(AppTest, ProgramIdIsTheLastElementOfTheFirstArgument) {
  struct Case {
    const char* argv0;
    const char* id;
  } cases[] = {
      {"C:\\Program Files\\KADMIRA\\kdconverter.exe", "kdconverter.exe"},
      {"kdconverter", "kdconverter"},
      {"/opt/kd/kdconverter.exe", "kdconverter.exe"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.argv0);
    EXPECT_EQ(programID(c.argv0), c.id);
  }
}

TEST(AppTest, StartupTakesTheProgramIdFromTheProcessOnce) {
  Startup();
  const std::string first = appID();
  EXPECT_EQ(first, programID(commandLine().at(0)));
  EXPECT_FALSE(first.empty());
  Startup();
  EXPECT_EQ(appID(), first);
}

}  // namespace
}  // namespace kd::shell
