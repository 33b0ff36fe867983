// config_test.cpp - the settings file, read and written on real files.
#include "kdconverter/config.h"

#include <gtest/gtest.h>

#include <optional>

#include "base/environment.h"
#include "base/filesystem.h"
#include "base/path.h"
#include "kdconverter/clean_path.h"
#include "kdconverter/home_dir.h"
#include "tests/support/scratch_dir.h"

namespace kd::app {
namespace {

using test_support::ScratchDir;

// Points the home folder somewhere known for one test, and restores it.
class HomeOverride {
 public:
  // Saves the current value, or that it is unset, before overriding it; the destructor puts that
  // state back.
  explicit HomeOverride(std::optional<std::string> value) : saved_(base::GetEnv(kHomeVariable)) {
    set(value);
  }
  ~HomeOverride() { set(saved_); }

 private:
  // SetEnv and UnsetEnv return an error value, so EXPECT_FALSE checks that they succeeded.
  static void set(const std::optional<std::string>& v) {
    if (v) {
      EXPECT_FALSE(base::SetEnv(kHomeVariable, *v));
    } else {
      EXPECT_FALSE(base::UnsetEnv(kHomeVariable));
    }
  }
  std::optional<std::string> saved_;
};

// Each test gets a fresh scratch folder as its home, so the default output folder is that folder's
// "Videos". dir is declared first because home and videos are built from it.
class ConfigTest : public ::testing::Test {
 protected:
  ScratchDir dir;
  HomeOverride home{dir.path()};
  std::string videos = joinAndClean(dir.path(), "Videos");
};

// With no file, every field keeps its default.
TEST_F(ConfigTest, DefaultsWithoutAFile) {
  const settings s = loadConfigFrom(dir.file("config.ini"));
  EXPECT_EQ(s.lang, LangRU);
  EXPECT_FALSE(s.dark);
  EXPECT_EQ(s.aspect, "");
  EXPECT_FALSE(s.filterG711);
  EXPECT_EQ(s.outputDir, videos);
}

// Both an unset and an empty home variable must give "".
TEST(DefaultVideoDir, EmptyWithoutAHomeFolder) {
  for (std::optional<std::string> home :
       {std::optional<std::string>(), std::optional<std::string>("")}) {
    SCOPED_TRACE(home ? "empty" : "unset");
    HomeOverride override(home);
    EXPECT_EQ(defaultVideoDir(), "");
  }
}

// Each case overwrites the same config.ini. "lang in capitals" and "key in capitals" show that
// keys and the "en" value are case-sensitive. "empty truth is false" shows a later line overriding
// an earlier one. With the byte-order mark, the first key reads as the mark followed by "lang",
// which matches no key, so only that line is lost.
TEST_F(ConfigTest, ReadsLinesByTheRules) {
  struct Case {
    const char* name;
    const char* content;
    Lang lang;
    bool dark;
    const char* aspect;
    bool filter;
    const char* outputDir;  // nullptr: the default folder
  } cases[] = {
      {"all five",
       "[kdconverter]\nlang=en\ndark=true\naspect=4:3\nfilter_g711=1\noutput_dir=D:\\out\n", LangEN,
       true, "4:3", true, "D:\\out"},
      {"blanks and CRLF", "  lang = en \r\n\tdark=\tT\r\naspect = 16:9\r\n", LangEN, true, "16:9",
       false, nullptr},
      {"lang in capitals", "lang=EN\n", LangRU, false, "", false, nullptr},
      {"key in capitals", "LANG=en\nDark=true\n", LangRU, false, "", false, nullptr},
      {"truth words", "dark=True\nfilter_g711=TRUE\n", LangRU, true, "", true, nullptr},
      {"yes and on are false", "dark=yes\nfilter_g711=on\n", LangRU, false, "", false, nullptr},
      {"empty truth is false", "dark=true\ndark=\n", LangRU, false, "", false, nullptr},
      {"unknown aspect", "aspect=4:3\naspect=16:10\n", LangRU, false, "", false, nullptr},
      {"output_dir keeps later =", "output_dir=C:\\a=b\\c\n", LangRU, false, "", false,
       "C:\\a=b\\c"},
      {"empty output_dir keeps the earlier", "output_dir=E:\\x\noutput_dir=\n", LangRU, false, "",
       false, "E:\\x"},
      {"comments and sections", "#lang=en\n;dark=true\n[lang=en]\nno equals\n", LangRU, false, "",
       false, nullptr},
      {"keys anywhere", "[other]\nlang=en\n[kdconverter]\n", LangEN, false, "", false, nullptr},
      {"last line without line feed", "dark=1\nlang=en", LangEN, true, "", false, nullptr},
      {"byte-order mark spoils only the first line", "\xEF\xBB\xBFlang=en\ndark=1\n", LangRU, true,
       "", false, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = dir.write("config.ini", c.content);
    const settings s = loadConfigFrom(path);
    EXPECT_EQ(s.lang, c.lang);
    EXPECT_EQ(s.dark, c.dark);
    EXPECT_EQ(s.aspect, c.aspect);
    EXPECT_EQ(s.filterG711, c.filter);
    EXPECT_EQ(s.outputDir, c.outputDir ? std::string(c.outputDir) : videos);
  }
}

// The line set before the long line must always survive; the line after it is read only when the
// long line fits.
TEST_F(ConfigTest, AnOverlongLineEndsTheReading) {
  struct Case {
    const char* name;
    size_t length;  // of the long line, without its line feed
    bool readOn;
  } cases[] = {
      {"fits with its line feed", 65535, true},
      {"one byte too long", 65536, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // "x=" plus length - 2 copies of 'v' gives a line of exactly `length` bytes.
    const std::string longLine = "x=" + std::string(c.length - 2, 'v');
    const std::string path = dir.write("config.ini", "dark=true\n" + longLine + "\nlang=en\n");
    const settings s = loadConfigFrom(path);
    EXPECT_TRUE(s.dark);
    EXPECT_EQ(s.lang, c.readOn ? LangEN : LangRU);
  }
}

// The comment, the unknown key and the extra section of the old file are all gone after the write.
TEST_F(ConfigTest, WritesExactlySixLinesReplacingTheFile) {
  const std::string path = dir.write("config.ini", "# mine\nlang=en\nextra=1\n[more]\n");
  ASSERT_FALSE(saveConfigTo(path, LangEN, true, "16:9", false, "C:\\Видео"));
  EXPECT_EQ(ScratchDir::read(path),
            "[kdconverter]\nlang=en\ndark=true\naspect=16:9\nfilter_g711=false\n"
            "output_dir=C:\\Видео\n");

  // 7 is not LangEN, so it is written as ru.
  ASSERT_FALSE(saveConfigTo(path, 7, false, "", true, ""));
  EXPECT_EQ(ScratchDir::read(path),
            "[kdconverter]\nlang=ru\ndark=false\naspect=\nfilter_g711=true\noutput_dir=\n");
}

// Creating a file in a folder that does not exist fails, and the returned error tests true.
TEST_F(ConfigTest, AFailedWriteIsReported) {
  EXPECT_TRUE(saveConfigTo(dir.file("no-such-folder/config.ini"), LangRU, false, "", false, ""));
}

// Uses the real file beside the test executable. It is removed before the checks, so a failing
// check leaves no file behind.
TEST_F(ConfigTest, BesideTheExecutableRoundTrip) {
  auto exe = base::ExecutablePath();
  ASSERT_TRUE(exe.ok()) << exe.error().text();
  EXPECT_EQ(base::BaseName(configPath()), "config.ini");
  EXPECT_EQ(base::DirName(configPath()), base::DirName(*exe));
  ASSERT_FALSE(saveConfig(LangEN, true, "4:3", true, "Z:\\out"));
  const settings s = loadConfig();
  (void)base::RemoveFile(configPath());
  EXPECT_EQ(s.lang, LangEN);
  EXPECT_TRUE(s.dark);
  EXPECT_EQ(s.aspect, "4:3");
  EXPECT_TRUE(s.filterG711);
  EXPECT_EQ(s.outputDir, "Z:\\out");
}

// A blank folder gives the placeholder. Two parts or fewer stay whole, with a trailing separator
// kept, as in "C:\Videos\". A share is two parts ("server" and "share"), so it stays whole until
// it gains a folder.
TEST(ShortenPath, LastTwoPartsOrWhole) {
  struct Case {
    const char* in;
    const char* out;
  } cases[] = {
      {"", "Выбор"},
      {"  \t", "Выбор"},
      {"C:\\Users\\me\\Videos", "…\\me\\Videos"},
      {"C:\\Users\\Videos", "…\\Users\\Videos"},
      {"C:\\Users\\Videos\\", "…\\Users\\Videos"},
      {"C:/Users/me/Videos", "…\\me\\Videos"},
      {"C:\\Videos", "C:\\Videos"},
      {"C:\\Videos\\", "C:\\Videos\\"},
      {" D:/out ", "D:\\out"},
      {"\\\\server\\share", "\\\\server\\share"},
      {"\\\\server\\share\\dir", "…\\share\\dir"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.in);
    EXPECT_EQ(shortenPath(c.in, "Выбор"), c.out);
  }
}

}  // namespace
}  // namespace kd::app
