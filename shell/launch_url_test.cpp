// launch_url_test.cpp - launch URLs with this program's empty scheme list,
// URL parsing and hosts written out in Unicode.
#include "shell/launch_url.h"

#include <gtest/gtest.h>

namespace kd::shell {
namespace {

// Against the empty list only the schemeless reference reaches the handler, once; the empty text
// and the bad escape fail first. The handler is process-wide, so it is cleared at the end.
TEST(LaunchURLTest, TheEmptyListAcceptsOnlyAReferenceWithoutAScheme) {
  ASSERT_EQ(urlSchemeList(), "");
  int calls = 0;
  setLaunchHandler([&](const URLEvent&) {
    ++calls;
    return true;
  });
  EXPECT_FALSE(processURLEvent(""));
  EXPECT_FALSE(processURLEvent("kd://open/file"));
  EXPECT_FALSE(processURLEvent("%zz"));
  EXPECT_TRUE(processURLEvent("just/a/path"));
  EXPECT_EQ(calls, 1);
  setLaunchHandler(nullptr);
}

TEST(LaunchURLTest, SchemesSplitAtCommas) {
  // The empty text gives one empty name, and a trailing comma an empty last one.
  EXPECT_EQ(splitSchemes(""), (std::vector<std::string>{""}));
  EXPECT_EQ(splitSchemes("a,b,"), (std::vector<std::string>{"a", "b", ""}));
}

// Each case compares the reparsed text: schemes are lower-cased while user info and host keep
// their case, ports are dropped, Punycode labels are decoded, and any parse or decode failure must
// surface as an error.
TEST(LaunchURLTest, NewURLEvent) {
  struct Case {
    const char* in;
    const char* want;  // nullptr: an error
  } cases[] = {
      {"kd://xn--e1afmkfd.xn--p1ai:8080/a?b=1#c", "kd://пример.рф/a?b=1#c"},
      {"KD://User@Example.com/p", "kd://User@Example.com/p"},
      {"kd://[::1]:80/x", "kd://[::1]/x"},
      {"mailto:someone@example.com", "mailto:someone@example.com"},
      {"relative/path?q", "relative/path?q"},
      {"kd://xn--99999999999/", nullptr},
      {"kd://host:port/", nullptr},
      {"kd://h/%g0", nullptr},
      {"kd://h/\x01", nullptr},
      {":nothing", nullptr},
      {"a:b/c", "a:b/c"},
      {"./a:b", "./a:b"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.in);
    base::Result<URLEvent> e = newURLEvent(c.in);
    if (c.want == nullptr) {
      EXPECT_FALSE(e.ok()) << e->URL.String();
    } else {
      ASSERT_TRUE(e.ok()) << e.error().text();
      EXPECT_EQ(e->URL.String(), c.want);
    }
  }
}

}  // namespace
}  // namespace kd::shell
