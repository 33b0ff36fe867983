// dialogs_test.cpp - the dialog scripts, the quoting that carries them to
// PowerShell intact, the reading of their output, and when the system's own
// dialogs stand in.
#include "kdconverter/dialogs.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "base/environment.h"
#include "kdconverter/text.h"

namespace kd::app {
namespace {

// Each case is traced through the escaping: plain text passes unchanged, a straight apostrophe and
// each curly single quote is doubled, since PowerShell ends a single-quoted string at any of them,
// and curly double quotes and the empty string are left as they are.
TEST(EscapePS, DoublesEveryQuoteThatEndsASingleQuotedString) {
  struct Case {
    const char* in;
    const char* out;
  } cases[] = {
      {"plain", "plain"},
      {"it's", "it''s"},
      {"D:\\Rec’s\\", "D:\\Rec’’s\\"},
      {"‘a‚b‛c’", "‘‘a‚‚b‛‛c’’"},
      {"''", "''''"},
      {"“double” stays", "“double” stays"},
      {"", ""},
  };
  for (const Case& c : cases) {
    // Labels any failure with the input, so the failing case of the loop can be told apart.
    SCOPED_TRACE(c.in);
    EXPECT_EQ(escapePS(c.in), c.out);
  }
}

// Pins the whole file script: UTF-8 console output so non-ASCII paths come through the pipe
// intact, a multiselect dialog, the four filter constants joined by "|", and the chosen names
// joined by a line feed only when ShowDialog returns OK, so a cancel prints nothing before the end
// line.
TEST(Scripts, OpenFilesInSevenPieces) {
  EXPECT_EQ(
      openFileScript("Select files to convert"),
      "[Console]::OutputEncoding = [Text.Encoding]::UTF8; Add-Type -AssemblyName "
      "System.Windows.Forms; $d = New-Object System.Windows.Forms.OpenFileDialog; "
      "$d.Multiselect = $true; $d.Title = 'Select files to convert'; $d.Filter = 'Video files "
      "(*.avi;*.rkd;*.h264;*.h265;*.mp4)|*.avi;*.rkd;*.h264;*.h265;*.mp4|All files "
      "(*.*)|*.*'; if ($d.ShowDialog() -eq 'OK') { $d.FileNames -join \"`n\" }");
  // A title that would end the string early stays inside it.
  const std::string s = openFileScript("Bob’s'; Remove-Item C:\\ #");
  // A title holding both kinds of apostrophe and a command stays one literal: each quote is
  // doubled, so the title's closing quote is followed directly by the filter assignment.
  EXPECT_NE(s.find("$d.Title = 'Bob’’s''; Remove-Item C:\\ #'; $d.Filter"), std::string::npos) << s;
}

// With an empty preset no SelectedPath assignment is written; with one, the escaped path is
// assigned just before the dialog is shown.
TEST(Scripts, FolderWithAndWithoutAPresetFolder) {
  const std::string prefix =
      "[Console]::OutputEncoding = [Text.Encoding]::UTF8; Add-Type -AssemblyName "
      "System.Windows.Forms; $d = New-Object System.Windows.Forms.FolderBrowserDialog; "
      "$d.Description = 'Save path'; ";
  const std::string show = "if ($d.ShowDialog() -eq 'OK') { $d.SelectedPath }";
  EXPECT_EQ(openFolderScript("Save path", ""), prefix + show);
  EXPECT_EQ(openFolderScript("Save path", "C:\\Users\\O'Neil\\Видео’"),
            prefix + "$d.SelectedPath = 'C:\\Users\\O''Neil\\Видео’’'; " + show);
}

// CRLF and bare LF both end a line; blank and whitespace-only lines are dropped, and a last line
// with no line break is kept.
TEST(SplitLines, NonEmptyTrimmedLinesInOrder) {
  EXPECT_EQ(splitLines("C:\\a.avi\r\nC:\\b c.rkd\r\n\r\n  \nC:\\d.h264"),
            (std::vector<std::string>{"C:\\a.avi", "C:\\b c.rkd", "C:\\d.h264"}));
  EXPECT_TRUE(splitLines("").empty());
  EXPECT_TRUE(splitLines("\r\n\n \t\n").empty());
  EXPECT_EQ(splitLines("one"), (std::vector<std::string>{"one"}));
}

// An absent result (the script did not run) must stay distinct from an empty one (a cancel), since
// only the first sends the dialog to the system's own.
TEST(ScriptOutput, WhatTheScriptPrintedBeforeItsEndLine) {
  const std::string end(kScriptEndLine);
  struct Case {
    std::string output;
    std::optional<std::vector<std::string>> paths;  // none: the script did not run
  } cases[] = {
      // Wine's own powershell.exe prints nothing and ends with status 0.
      {"", std::nullopt},
      {"\r\n \n", std::nullopt},
      // A choice, as PowerShell prints it, and with bare line feeds.
      {"C:\\a.avi\r\nD:\\b c.rkd\r\n" + end + "\r\n",
       std::vector<std::string>{"C:\\a.avi", "D:\\b c.rkd"}},
      {"C:\\a.avi\n" + end, std::vector<std::string>{"C:\\a.avi"}},
      // Cancel: the end line alone.
      {end + "\r\n", std::vector<std::string>{}},
      {end, std::vector<std::string>{}},
      // Paths without the end line: the script did not run to its end.
      {"C:\\a.avi\r\n", std::nullopt},
      // The end line only counts as the last line, and as a whole line.
      {end + "\r\nC:\\a.avi\r\n", std::nullopt},
      {"C:\\a.avi" + end + "\r\n", std::nullopt},
      {"<kdconverter dialog\r\n", std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.output);
    const std::optional<std::string_view> out = scriptOutput(c.output);
    // ASSERT ends the test on a mismatch, so `*c.paths` below is only read when it holds a value.
    ASSERT_EQ(out.has_value(), c.paths.has_value());
    if (out) {
      EXPECT_EQ(splitLines(*out), *c.paths);
    }
  }
  // A folder, read as one text.
  const std::string printed = " C:\\Видео O'Neil \r\n" + end + "\r\n";
  const std::optional<std::string_view> folder = scriptOutput(printed);
  ASSERT_TRUE(folder);
  EXPECT_EQ(trimSpace(*folder), "C:\\Видео O'Neil");
}

TEST(Scripts, PowerShellGetsTheScriptFollowedByTheEndLine) {
  const std::string script = openFolderScript("Save path", "C:\\");
  // The end line is added as a quoted string statement, which PowerShell prints as the last output
  // line once the script before it has finished.
  EXPECT_EQ(withEndLine(script), script + "; '<kdconverter dialog end>'");
}

// The system's part of the dialogs, scripted: whether powershell.exe is
// there, what running it gives, and which system dialogs were shown.
struct systemStandIn {
  bool present = true;
  // The default reply is empty output, which reads as a PowerShell that ran no script.
  base::Result<std::string> reply = std::string();
  std::vector<std::string> scripts = {};  // as PowerShell was given them
  std::vector<std::string> shown = {};    // the system's dialogs, in order

  dialogSystem table() {
    return {.powerShellPresent = [this] { return present; },
            .runScript =
                [this](const std::string& script) {
                  scripts.push_back(script);
                  return reply;
                },
            .fileDialog =
                [this](const std::string& title, const std::string& folder) {
                  shown.push_back("files: " + title + " in " + folder);
                  // The system dialogs answer with fixed paths, so a result shows which dialog
                  // produced it.
                  return std::vector<std::string>{"C:\\system.avi"};
                },
            .folderDialog =
                [this](const std::string& description, const std::string& initial) {
                  shown.push_back("folder: " + description + " in " + initial);
                  return std::string("C:\\system");
                }};
  }
};

// Sets KDDEBUG for the scope, and takes what is logged meanwhile.
class debugLog {
 public:
  explicit debugLog(bool on) {
    // Each setting call must come back false for the test to pass.
    EXPECT_FALSE(on ? base::SetEnv("KDDEBUG", "1") : base::UnsetEnv("KDDEBUG"));
    testing::internal::CaptureStderr();
  }
  ~debugLog() {
    // Ends the capture when `take` was never called, so stderr is restored and KDDEBUG unset
    // either way.
    if (!taken_) (void)take();
  }
  // GetCapturedStderr also ends the capture, so this is called once per object.
  std::string take() {
    taken_ = true;
    const std::string text = testing::internal::GetCapturedStderr();
    EXPECT_FALSE(base::UnsetEnv("KDDEBUG"));
    return text;
  }

 private:
  bool taken_ = false;
};

// Each case gives the executable's presence and the script's reply, then checks the paths, whether
// the system's dialog was shown, and the single logged reason.
TEST(OpenFileDialog, PowerShellOrTheSystemsOwn) {
  const std::string end(kScriptEndLine);
  const std::string systemDialog = "files: Select files to convert in D:\\last";
  struct Case {
    const char* name;
    bool present;
    base::Result<std::string> reply;
    std::vector<std::string> paths;
    bool systemShown;
    const char* logged;  // why PowerShell counts as missing; none: it does not
  } cases[] = {
      {"no powershell.exe", false, std::string(), {"C:\\system.avi"}, true, nullptr},
      {"a choice",
       true,
       "C:\\a.avi\r\nD:\\b c.rkd\r\n" + end + "\r\n",
       {"C:\\a.avi", "D:\\b c.rkd"},
       false,
       nullptr},
      {"cancel", true, end + "\r\n", {}, false, nullptr},
      {"runs no script",
       true,
       std::string(),
       {"C:\\system.avi"},
       true,
       "the script printed no end line"},
      {"cannot start",
       true,
       base::Error::Fail("CreateProcess C:\\ps.exe: Access is denied."),
       {"C:\\system.avi"},
       true,
       "CreateProcess C:\\ps.exe: Access is denied."},
      {"fails",
       true,
       base::Error::Fail("C:\\ps.exe ended with status 1"),
       {"C:\\system.avi"},
       true,
       "C:\\ps.exe ended with status 1"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    systemStandIn system{.present = c.present, .reply = c.reply};
    powerShellStatus powerShell;
    // KDDEBUG is on in every case, so a case that logs nothing proves no reason was logged.
    debugLog log(true);
    EXPECT_EQ(openFileDialog("Select files to convert", "D:\\last", powerShell, system.table()),
              c.paths);
    const std::string logged = log.take();
    EXPECT_EQ(system.shown,
              c.systemShown ? std::vector<std::string>{systemDialog} : std::vector<std::string>{});
    // The script is run once when powershell.exe is present and never when it is absent.
    EXPECT_EQ(system.scripts.size(), c.present ? 1u : 0u);
    // Only a script that ran badly marks PowerShell missing; an absent executable goes to the
    // system's dialog without setting the status.
    EXPECT_EQ(powerShell.missing(), c.logged != nullptr);
    if (c.logged != nullptr) {
      EXPECT_TRUE(
          logged.ends_with(std::string(" PowerShell counts as missing: ") + c.logged + "\n"))
          << logged;
      // The reason fills exactly one log line.
      EXPECT_EQ(std::count(logged.begin(), logged.end(), '\n'), 1);
    } else {
      EXPECT_EQ(logged, "");
    }
  }
  // PowerShell is given the dialog's script, followed by the end line.
  systemStandIn system;
  powerShellStatus powerShell;
  (void)openFileDialog("Select files to convert", "", powerShell, system.table());
  EXPECT_EQ(system.scripts,
            std::vector<std::string>{withEndLine(openFileScript("Select files to convert"))});
}

// The preset folder reaches both the PowerShell script and the system's dialog unchanged.
TEST(OpenFolderDialog, PowerShellOrTheSystemsOwn) {
  const std::string end(kScriptEndLine);
  struct Case {
    const char* name;
    base::Result<std::string> reply;
    const char* folder;
    bool systemShown;
  } cases[] = {
      {"a choice", " C:\\Видео O'Neil \r\n" + end + "\r\n", "C:\\Видео O'Neil", false},
      {"cancel", end, "", false},
      {"runs no script", std::string(), "C:\\system", true},
      {"fails", base::Error::Fail("C:\\ps.exe ended with status 1"), "C:\\system", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    systemStandIn system{.reply = c.reply};
    powerShellStatus powerShell;
    EXPECT_EQ(openFolderDialog("Save path", "D:\\out", powerShell, system.table()), c.folder);
    // PowerShell is present by default, so it is asked exactly once in every case, including those
    // that fall back.
    EXPECT_EQ(system.scripts,
              std::vector<std::string>{withEndLine(openFolderScript("Save path", "D:\\out"))});
    EXPECT_EQ(system.shown, c.systemShown ? std::vector<std::string>{"folder: Save path in D:\\out"}
                                          : std::vector<std::string>{});
    // The status is set exactly when the system's dialog had to stand in.
    EXPECT_EQ(powerShell.missing(), c.systemShown);
  }
}

TEST(OpenFileDialog, AFailedPowerShellIsNotAskedAgainInTheRun) {
  systemStandIn system{.reply = base::Error::Fail("CreateProcess C:\\ps.exe: Access is denied.")};
  powerShellStatus powerShell;
  {
    // With KDDEBUG off the failure is handled the same but leaves no log line.
    debugLog log(false);
    EXPECT_EQ(openFileDialog("Select files to convert", "", powerShell, system.table()),
              std::vector<std::string>{"C:\\system.avi"});
    EXPECT_EQ(log.take(), "") << "logged without KDDEBUG";
  }
  // Later dialogs of both kinds go to the system's own at once, silently.
  system.reply = std::string(kScriptEndLine);
  debugLog log(true);
  EXPECT_EQ(openFolderDialog("Save path", "", powerShell, system.table()), "C:\\system");
  EXPECT_EQ(openFileDialog("Select files to convert", "", powerShell, system.table()),
            std::vector<std::string>{"C:\\system.avi"});
  EXPECT_EQ(log.take(), "");
  // Only the first of the three calls ran a script.
  EXPECT_EQ(system.scripts.size(), 1u);
  // An empty initial folder is passed through as "", hence the bare trailing " in ".
  EXPECT_EQ(system.shown,
            (std::vector<std::string>{"files: Select files to convert in ", "folder: Save path in ",
                                      "files: Select files to convert in "}));
}

// Splits a command line as the C runtime and CommandLineToArgvW do (for the
// arguments after the program name).
std::vector<std::string> parseCommandLine(std::string_view line) {
  std::vector<std::string> args;
  size_t i = 0;
  while (i < line.size()) {
    while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) ++i;
    if (i >= line.size()) break;
    std::string arg;
    bool quoted = false;
    while (i < line.size() && (quoted || (line[i] != ' ' && line[i] != '\t'))) {
      // Backslashes are counted first: before a quote each pair gives one backslash and an odd one
      // escapes the quote, so three backslashes and a quote give one backslash and a literal
      // quote.
      size_t backslashes = 0;
      while (i < line.size() && line[i] == '\\') {
        ++backslashes;
        ++i;
      }
      if (i < line.size() && line[i] == '"') {
        arg.append(backslashes / 2, '\\');
        if (backslashes % 2 == 1) {
          arg += '"';
        } else if (quoted && i + 1 < line.size() && line[i + 1] == '"') {
          arg += '"';
          ++i;
        } else {
          quoted = !quoted;
        }
        ++i;
      } else {
        // Backslashes not followed by a quote are all literal.
        arg.append(backslashes, '\\');
        // A space or tab outside quotes is left unread, which ends the argument at the outer
        // loop's test.
        if (i < line.size() && (quoted || (line[i] != ' ' && line[i] != '\t'))) arg += line[i++];
      }
    }
    // An argument written as a bare pair of quotes comes out here as an empty string.
    args.push_back(std::move(arg));
  }
  return args;
}

// The arguments cover embedded quotes, trailing backslashes that must be doubled before a closing
// quote, an empty argument, a tab, and PowerShell's own special characters; each must come back
// unchanged through the parser.
TEST(WindowsCommandLine, EveryArgumentArrivesExactly) {
  const std::vector<std::string> args = {
      "C:\\windows\\system32\\WindowsPowerShell\\v1.0\\powershell.exe",
      "-NoProfile",
      "-STA",
      "-Command",
      "[void](Get-UICulture); $d.Title = 'a \"quoted\" title'; $x -join \"`n\"",
      "trailing backslashes\\\\",
      "C:\\Program Files\\",
      "\\\\server\\share\\\"",
      "",
      "tab\there",
      "`backticks` and ’quotes’",
  };
  const std::string line = windowsCommandLine(args);
  EXPECT_EQ(parseCommandLine(line), args) << line;
  // Arguments with no spaces, tabs or quotes are left bare and joined by one space.
  EXPECT_EQ(windowsCommandLine({"-NoProfile", "-STA"}), "-NoProfile -STA");
}

TEST(PowershellPath, InTheSystemFolder) {
  EXPECT_EQ(powershellPath("C:\\windows\\system32"),
            "C:\\windows\\system32\\WindowsPowerShell\\v1.0\\powershell.exe");
  // A trailing separator on the system folder is not doubled.
  EXPECT_EQ(powershellPath("C:\\windows\\system32\\"),
            "C:\\windows\\system32\\WindowsPowerShell\\v1.0\\powershell.exe");
}

}  // namespace
}  // namespace kd::app
