// i18n_test.cpp - choosing a text record and filling the about text.
#include "kdconverter/i18n.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

namespace kd::app {
namespace {

TEST(Tr, EnglishOnlyForLangEN) {
  EXPECT_EQ(tr(LangEN)[1], "Start");
  for (Lang lang : {LangRU, Lang{2}, Lang{-1}}) {
    SCOPED_TRACE(lang);
    EXPECT_EQ(tr(lang)[1], "Пуск");
  }
}

TEST(Tr, AboutTextTakesVersionThenBuildDate) {
  struct Case {
    Lang lang;
    const char* versionLine;
    const char* buildLine;
  } cases[] = {
      {LangRU, "\nВерсия: 1.2.3\n", "\nСборка: 2024-05-01\n"},
      {LangEN, "\nVersion: 1.2.3\n", "\nBuild: 2024-05-01\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.lang);
    const std::string format(tr(c.lang)[29]);
    char buf[1024];
    const int n = std::snprintf(buf, sizeof buf, format.c_str(), "1.2.3", "2024-05-01");
    ASSERT_GT(n, 0);
    const std::string about(buf, static_cast<size_t>(n));
    EXPECT_NE(about.find(c.versionLine), std::string::npos) << about;
    EXPECT_NE(about.find(c.buildLine), std::string::npos) << about;
    EXPECT_NE(about.back(), '\n');
  }
}

}  // namespace
}  // namespace kd::app
