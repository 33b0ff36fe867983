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
    Startup(c.argv0);
    EXPECT_EQ(appID(), c.id);
  }
}

}  // namespace
}  // namespace kd::shell
