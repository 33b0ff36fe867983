// i18n_test.cpp - choosing a text record and filling the about text.
#include "kdconverter/i18n.h"

#include <gtest/gtest.h>

#include <string>

#include "kdconverter/ui_state.h"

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
    const char* versionLabel;
    const char* buildLabel;
  } cases[] = {
      {LangRU, "\nВерсия: ", "\nСборка: "},
      {LangEN, "\nVersion: ", "\nBuild: "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.lang);
    const std::string about = aboutText(tr(c.lang));
    const std::string versionLine = c.versionLabel + std::string(version) + "\n";
    const std::string buildLine = c.buildLabel + std::string(buildDate) + "\n";
    EXPECT_NE(about.find(versionLine), std::string::npos) << about;
    EXPECT_NE(about.find(buildLine), std::string::npos) << about;
    EXPECT_EQ(about.find("%s"), std::string::npos) << about;
    // The rest of the slot's text comes through unchanged around the values.
    const std::string_view slot = tr(c.lang)[29];
    const size_t first = slot.find("%s"), last = slot.rfind("%s");
    EXPECT_EQ(about.substr(0, first), slot.substr(0, first));
    EXPECT_TRUE(about.ends_with(slot.substr(last + 2))) << about;
    EXPECT_EQ(about.size(), slot.size() - 4 + version.size() + buildDate.size());
    EXPECT_NE(about.back(), '\n');
  }
}

}  // namespace
}  // namespace kd::app
