// launch_url_schemes_test.cpp - launch URLs in a build whose scheme list is
// "kdtest,Other+Scheme".
#include <gtest/gtest.h>

#include "shell/launch_url.h"

namespace kd::shell {
namespace {

TEST(LaunchURLSchemesTest, AcceptsTheListedSchemesIgnoringCaseAndCallsTheHandler) {
  ASSERT_EQ(urlSchemeList(), "kdtest,Other+Scheme");
  std::vector<std::string> seen;
  bool keep = true;
  setLaunchHandler([&](const URLEvent& e) {
    seen.push_back(e.URL.String());
    return keep;
  });
  EXPECT_TRUE(processURLEvent("KDTest://xn--e1afmkfd:1/a"));
  EXPECT_TRUE(processURLEvent("other+scheme:x"));
  EXPECT_FALSE(processURLEvent("kd://a"));
  EXPECT_FALSE(processURLEvent("no/scheme"));
  EXPECT_FALSE(processURLEvent("kdtest://h/%"));
  keep = false;
  EXPECT_TRUE(processURLEvent("kdtest:once"));
  // The handler answered false and is gone; the URL is still accepted.
  EXPECT_TRUE(processURLEvent("kdtest:twice"));
  EXPECT_EQ(seen, (std::vector<std::string>{"kdtest://пример/a", "other+scheme:x", "kdtest:once"}));
}

}  // namespace
}  // namespace kd::shell
