// driver_windows_test.cpp - the Win32 driver's icons, clipboard, input
// method, GPU back-ends, log routing and command line, on real windows where
// they need one.
#include <windows.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <imm.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "base/log.h"
#include "base/utf.h"
#include "shell/app.h"
#include "shell/command_line_windows.h"
#include "shell/drop_target.h"
#include "shell/egl_context_windows.h"
#include "shell/fatal.h"
#include "shell/launch_url.h"
#include "shell/live_window_test.h"
#include "shell/window_windows.h"
#include "tests/support/scratch_dir.h"

namespace kd::shell {
namespace {

using testing::liveWindow;

// A size-by-size image of one colour, four bytes per pixel in R, G, B, A order.
ui::Image square(int size, ui::Color c) {
  ui::Image im{size, size, {}};
  for (int i = 0; i < size * size; ++i) im.Pixels.insert(im.Pixels.end(), {c.R, c.G, c.B, c.A});
  return im;
}

// The width of an icon's colour bitmap, or 0 for a null icon or unreadable icon info; the bitmaps
// GetIconInfo returns must be deleted by the caller.
int iconWidth(HICON icon) {
  ICONINFO info{};
  if (icon == nullptr || !GetIconInfo(icon, &info)) return 0;
  BITMAP bm{};
  GetObjectW(info.hbmColor, sizeof(bm), &bm);
  DeleteObject(info.hbmColor);
  DeleteObject(info.hbmMask);
  return bm.bmWidth;
}

// The kept list holds a 20-pixel image, an empty one and a 48-pixel one; the window's small icon
// must come out at the system's small size and its big icon at the system's big size.
TEST(Win32Icon, TheKeptImagesBecomeTheWindowsSmallAndBigIcons) {
  if (!testing::haveDisplay()) return;
  // 20 is no system size: the small icon is made from it, the big one from 48.
  SetWindowIcon({square(20, {200, 0, 0, 255}), ui::Image{}, square(48, {0, 0, 200, 128})});
  int small = 0, big = 0, classIcon = 0;
  liveWindow live;
  live.options = {Title("kd-icon-test"), Size(200, 100), Decorated(false)};
  live.script = [&](::HWND h) {
    // The class icon is the program's icon group "IDI_ICON1".
    classIcon = iconWidth(reinterpret_cast<HICON>(GetClassLongPtrW(h, GCLP_HICON)));
    small = iconWidth(reinterpret_cast<HICON>(SendMessageW(h, WM_GETICON, ICON_SMALL, 0)));
    big = iconWidth(reinterpret_cast<HICON>(SendMessageW(h, WM_GETICON, ICON_BIG, 0)));
  };
  base::Error err = live.Run();
  // The list is reset right after the run, so the kept images do not carry over to later tests.
  SetWindowIcon({});
  EXPECT_FALSE(err) << err.text();
  EXPECT_EQ(classIcon, GetSystemMetrics(SM_CXICON));
  EXPECT_EQ(small, GetSystemMetrics(SM_CXSMICON));
  EXPECT_EQ(big, GetSystemMetrics(SM_CXICON));
}

// Writes the text through the op list and polls the system clipboard until it holds it. Then has
// the window read it back, empties the clipboard and reads again, expecting empty text.
TEST(Win32Clipboard, RoundTripThroughTheSystemClipboard) {
  if (!testing::haveDisplay()) return;
  // Cyrillic text and an emoji outside the basic plane test the UTF-8 and UTF-16 conversion both
  // ways, surrogate pairs included.
  const std::string text = "Привет, 😀 clip";
  int reader = 0;
  enum { write, read, readEmpty, done } step = write;
  std::vector<std::string> answers;
  std::string seenBySystem;
  bool emptied = false;
  liveWindow live;
  live.options = {Title("kd-clip-test"), Size(200, 100), Decorated(false)};
  live.layout = [&](ui::LayoutContext& ctx) {
    // Each layout drains the events for reader and keeps every clipboard answer, in order.
    while (auto e = ctx.Source.Event(&reader)) {
      if (auto* d = std::get_if<ui::ClipboardDataEvent>(&*e)) answers.push_back(d->Text);
    }
    if (step == write) {
      ctx.Ops->AddClipboardWrite("application/text", text);
    } else if (step == read || (step == readEmpty && emptied)) {
      ctx.Ops->AddClipboardRead(&reader);
    }
    ctx.Ops->AddInput(&reader, ui::InputPointer);
  };
  live.script = [&](::HWND h) {
    // Reads the system clipboard directly, not through the window; the result is empty when the
    // clipboard cannot be opened or holds no Unicode text.
    auto systemText = [&] {
      std::string got;
      if (!OpenClipboard(nullptr)) return got;
      if (HANDLE data = GetClipboardData(CF_UNICODETEXT)) {
        got = base::WideToUtf8(static_cast<const wchar_t*>(GlobalLock(data)));
        GlobalUnlock(data);
      }
      CloseClipboard();
      return got;
    };
    // Up to 50 tries, 100 ms apart, for the write to reach the system; seenBySystem keeps the last
    // reading for the final check.
    for (int i = 0; i < 50 && (seenBySystem = systemText()) != text; ++i) Sleep(100);
    // The predicate sets step and returns true, so the wait ends at once.
    live.WaitUntil([&] { return (step = read), true; }, std::chrono::milliseconds(0));
    // Asks for a new frame so that layout sees the new step.
    live.Invalidate();
    live.WaitUntil([&] { return !answers.empty(); });
    live.WaitUntil([&] { return (step = readEmpty), true; }, std::chrono::milliseconds(0));
    // Wine keeps its clipboard in step with the X selection in the background
    // and, on a loaded machine, may put the old text back after it was
    // emptied: empty it again until a read sees it empty.
    for (int attempt = 0; attempt < 10; ++attempt) {
      // The window thread may hold the clipboard for a moment.
      bool opened = false;
      // Up to 100 tries, 20 ms apart, because OpenClipboard fails while another window holds the
      // clipboard open.
      for (int i = 0; i < 100 && !(opened = OpenClipboard(h)); ++i) Sleep(20);
      ASSERT_TRUE(opened);
      EmptyClipboard();
      CloseClipboard();
      for (int i = 0; i < 50 && !systemText().empty(); ++i) Sleep(20);
      // emptied is set once the system shows an empty clipboard, or once the 50 checks run out.
      live.WaitUntil([&] { return (emptied = true); }, std::chrono::milliseconds(0));
      live.Invalidate();
      // An empty answer within 3 seconds ends the retries; otherwise the clipboard is emptied
      // again, at most 10 times in all.
      if (live.WaitUntil([&] { return answers.back().empty(); }, std::chrono::seconds(3))) break;
    }
    live.WaitUntil([&] { return (step = done), true; }, std::chrono::milliseconds(0));
  };
  base::Error err = live.Run();
  EXPECT_FALSE(err) << err.text();
  EXPECT_EQ(seenBySystem, text);
  // The text while the clipboard holds it, then the empty text once it holds none.
  ASSERT_GE(answers.size(), 2u);
  EXPECT_EQ(answers.front(), text);
  EXPECT_EQ(answers.back(), "");
}

// On the window thread, sets the editor to abcd with 1..3 selected and sends four WM_CHAR
// messages. Then drives a composition through the input-method messages, recording the editor
// state after the characters, during the composition and after it ends.
TEST(Win32TextInput, CharactersAndInputMethodMessagesChangeTheEditorState) {
  if (!testing::haveDisplay()) return;
  struct seen {
    std::string snippet;
    TextRange selection, compose;
  };
  std::vector<seen> states;
  std::string composition;
  bool composeWindowPoint = false;
  std::vector<LRESULT> results;
  liveWindow live;
  live.options = {Title("kd-ime-test"), Size(200, 100), Decorated(false)};
  live.script = [&](::HWND h) {
    // Everything on the window thread in one go: the next frame puts the
    // router's own editor state back.
    live.OnWindowThread([&] {
      ASSERT_NE(windowMap().Load(h), nullptr);
      callbacks cb = live.Callbacks();
      auto keep = [&] {
        // Records the snippet, the selection and the composition range as they are at this moment.
        editorState st = cb.EditorState();
        states.push_back({st.EditorState.Snippet.Text, st.EditorState.Selection.Range, st.compose});
      };
      // Replacing the empty range at 0 inserts abcd; selecting 1..3 covers bc.
      cb.EditorReplace({0, 0}, "abcd");
      cb.SetEditorSelection({1, 3});
      // Judging by the expectations, only the first of these four units changes the text, yet
      // every message must return 1.
      for (WPARAM ch : {WPARAM(0x903), WPARAM(0x3FFFF), WPARAM(8), WPARAM(0xD83D)}) {
        results.push_back(SendMessageW(h, WM_CHAR, ch, 1));
      }
      keep();
      // The composition string is set through the input-method context; if the system refuses,
      // composition stays empty and the later assertion fails with its message.
      if (HIMC himc = ImmGetContext(h)) {
        const std::wstring comp = L"жж";
        if (ImmSetCompositionStringW(himc, SCS_SETSTR, const_cast<wchar_t*>(comp.c_str()),
                                     DWORD(comp.size() * sizeof(wchar_t)), nullptr, 0)) {
          composition = base::WideToUtf8(comp);
        }
        ImmReleaseContext(h, himc);
      }
      // Starting a composition should place the composition window at a point, which is checked
      // right after.
      results.push_back(SendMessageW(h, WM_IME_STARTCOMPOSITION, 0, 0));
      if (HIMC himc = ImmGetContext(h)) {
        COMPOSITIONFORM form{};
        composeWindowPoint = ImmGetCompositionWindow(himc, &form) && form.dwStyle == CFS_POINT;
        ImmReleaseContext(h, himc);
      }
      // GCS_COMPSTR tells the window to take the composition string that was just set.
      results.push_back(SendMessageW(h, WM_IME_COMPOSITION, 0, GCS_COMPSTR));
      keep();
      results.push_back(SendMessageW(h, WM_IME_ENDCOMPOSITION, 0, 0));
      keep();
    });
  };
  base::Error err = live.Run();
  EXPECT_FALSE(err) << err.text();
  // Four characters and three input-method messages, each answered with 1.
  EXPECT_EQ(results, (std::vector<LRESULT>(7, 1)));
  ASSERT_EQ(states.size(), 3u);
  // Only the spacing mark is printable: it replaces the selection.
  EXPECT_EQ(states[0].snippet, "a\u0903d");
  // The selection bc at 1..3 is replaced by one rune, so the caret ends up at 2.
  EXPECT_EQ(states[0].selection, (TextRange{2, 2}));
  // The composition string replaces the empty selection and is composed.
  ASSERT_FALSE(composition.empty()) << "no composition string could be set";
  // Ranges count runes, not bytes: жж is 2 runes but 4 bytes of UTF-8.
  const int n = CountRunes(composition);
  EXPECT_EQ(states[1].snippet, "a\u0903" + composition + "d");
  // The composition covers the inserted runes from the caret, 2..4 here, and the caret moves to
  // its end.
  EXPECT_EQ(states[1].compose, (TextRange{2, 2 + n}));
  EXPECT_EQ(states[1].selection, (TextRange{2 + n, 2 + n}));
  // The range -1,-1 is what the editor reports once no composition is active.
  EXPECT_EQ(states[2].compose, (TextRange{-1, -1}));
  EXPECT_TRUE(composeWindowPoint);
}

// Two Startup calls still register two back-ends; entry 0 is the one replaced by a Direct3D 11
// failure further down.
TEST(Win32GPU, StartupRegistersBothBackendsOnceAndEGLFailsWithItsText) {
  Startup();
  Startup();
  ASSERT_EQ(gpuAPIs().size(), 2u);
  EXPECT_EQ(gpuAPIs()[0].priority, 1);
  EXPECT_EQ(gpuAPIs()[1].priority, 2);
  // A same-named library in the working folder is never loaded, neither by
  // the back-end nor by a bare name.
  const test_support::ScratchDir scratch{"kd-dll-"};
  // Copies the system folder's version.dll into a scratch folder as libEGL.dll and makes that
  // folder current, so any search of the working folder would find the copy.
  wchar_t system[MAX_PATH], old[MAX_PATH];
  GetSystemDirectoryW(system, MAX_PATH);
  GetCurrentDirectoryW(MAX_PATH, old);
  const std::wstring dir = base::Utf8ToWide(scratch.path());
  const std::wstring planted = base::Utf8ToWide(scratch.file("libEGL.dll"));
  ASSERT_TRUE(CopyFileW((std::wstring(system) + L"\\version.dll").c_str(), planted.c_str(), FALSE));
  SetCurrentDirectoryW(dir.c_str());
  // A bare-name load must fail, which shows that Startup's DLL search step leaves the working
  // folder out.
  HMODULE bare = LoadLibraryW(L"libEGL.dll");
  EXPECT_EQ(bare, nullptr);
  if (bare != nullptr) FreeLibrary(bare);
  Window owner;
  callbacks cb(owner);
  // A window record with an empty handle is enough, because the EGL context fails when it loads
  // its library.
  window rec(cb, std::make_shared<base::WinHandle>());
  auto first = newEGLContext(rec);
  // The working folder is restored before any assertion can end the test early.
  SetCurrentDirectoryW(old);
  const std::string eglText =
      "egl: failed to load libEGL.dll: " + systemErrorText(ERROR_MOD_NOT_FOUND);
  ASSERT_FALSE(first.ok());
  EXPECT_EQ(first.error().text(), eglText);
  // The first load's outcome holds.
  auto again = newEGLContext(rec);
  ASSERT_FALSE(again.ok());
  EXPECT_EQ(again.error().text(), eglText);
  // Direct3D 11 failing too: both failures, in priority order.
  const std::vector<gpuAPI> saved = gpuAPIs();
  gpuAPIs()[0].initializer = [](nativeWindow&) -> base::Result<std::unique_ptr<context>> {
    return base::Error::Fail("NewContext: D3D11CreateDevice: 0x887a0004");
  };
  // With every back-end failing, NewContext reports each failure in priority order, joined by
  // commas after one shared prefix.
  auto both = rec.NewContext();
  gpuAPIs() = saved;
  ASSERT_FALSE(both.ok());
  EXPECT_EQ(both.error().text(),
            "NewContext: failed to create a GPU device, tried: NewContext: D3D11CreateDevice: "
            "0x887a0004, " +
                eglText);
}

// The child's side, run only by the test below, without standard error.
TEST(Win32Log, DISABLED_ChildWritesThroughTheLog) {
  // Only debuggerOutput sets this variable; the test is disabled, so ordinary runs skip it.
  const char* mode = std::getenv("KD_LOG_CHILD");
  ASSERT_NE(mode, nullptr);
  Startup();
  base::Log("kd debugger line \xC3\xBC");
  // 14 bytes with a NUL inside them; the parent checks that this entry never arrives.
  base::Log(std::string("kd hidden\0line", 14));
  // In fatal mode, the text passed to fatal must still reach the debugger before the process ends.
  if (std::string(mode) == "fatal") fatal("kd last words");
}

// Runs this program as a debuggee without standard error and returns the
// debugger output it wrote.
std::vector<std::string> debuggerOutput(const char* mode) {
  // Runs this test program again, filtered down to the child test, with the mode passed in
  // KD_LOG_CHILD.
  wchar_t exe[MAX_PATH];
  GetModuleFileNameW(nullptr, exe, MAX_PATH);
  std::wstring cmd = L"\"" + std::wstring(exe) +
                     L"\" --gtest_also_run_disabled_tests"
                     L" --gtest_filter=Win32Log.DISABLED_ChildWritesThroughTheLog";
  // Set before CreateProcessW so the child inherits it, then cleared in the parent straight after.
  SetEnvironmentVariableW(L"KD_LOG_CHILD", base::Utf8ToWide(mode).c_str());
  STARTUPINFOW si{};
  si.cb = sizeof(si);
  // With this flag and all three handles null, the child has no standard error, so its log has to
  // use the debugger output.
  si.dwFlags = STARTF_USESTDHANDLES;  // all three null
  PROCESS_INFORMATION pi{};
  BOOL started =
      CreateProcessW(nullptr, cmd.data(), nullptr, nullptr, FALSE,
                     DEBUG_ONLY_THIS_PROCESS | DETACHED_PROCESS, nullptr, nullptr, &si, &pi);
  SetEnvironmentVariableW(L"KD_LOG_CHILD", nullptr);
  std::vector<std::string> out;
  if (!started) {
    ADD_FAILURE() << "CreateProcessW failed: " << GetLastError();
    return out;
  }
  for (;;) {
    DEBUG_EVENT ev{};
    // Allows 20 seconds for each event; on a timeout the child is terminated and the lines
    // gathered so far are returned.
    if (!WaitForDebugEvent(&ev, 20000)) {
      ADD_FAILURE() << "the child gave no debug event in time";
      TerminateProcess(pi.hProcess, 1);
      break;
    }
    DWORD status = DBG_CONTINUE;
    if (ev.dwDebugEventCode == OUTPUT_DEBUG_STRING_EVENT) {
      const OUTPUT_DEBUG_STRING_INFO& s = ev.u.DebugString;
      // The length counts characters, so the byte count is the length times the width of one unit.
      size_t unit = s.fUnicode ? 2 : 1;
      std::string bytes(size_t(s.nDebugStringLength) * unit, '\0');
      SIZE_T got = 0;
      ReadProcessMemory(pi.hProcess, s.lpDebugStringData, bytes.data(), bytes.size(), &got);
      // The read may return fewer bytes than asked for, so bytes is cut to what arrived.
      bytes.resize(got);
      if (s.fUnicode) {
        std::wstring w(reinterpret_cast<const wchar_t*>(bytes.data()), bytes.size() / 2);
        // c_str stops at the first NUL, which drops the terminator counted in the length.
        out.push_back(base::WideToUtf8(w.c_str()));
      } else {
        // The system hands a debugger the text in the ANSI code page.
        std::string ansi = bytes.c_str();
        // The wide buffer gets one unit per input byte and is then cut to the count the conversion
        // returns.
        std::wstring w(ansi.size(), L'\0');
        w.resize(size_t(MultiByteToWideChar(CP_ACP, 0, ansi.data(), int(ansi.size()), w.data(),
                                            int(w.size()))));
        out.push_back(base::WideToUtf8(w));
      }
    } else if (ev.dwDebugEventCode == EXCEPTION_DEBUG_EVENT &&
               ev.u.Exception.ExceptionRecord.ExceptionCode != EXCEPTION_BREAKPOINT) {
      // Exceptions other than breakpoints are passed back unhandled, so the child deals with them
      // as it would without a debugger.
      status = DBG_EXCEPTION_NOT_HANDLED;
    } else if (ev.dwDebugEventCode == LOAD_DLL_DEBUG_EVENT && ev.u.LoadDll.hFile != nullptr) {
      // The debugger receives file handles for the image and for each DLL, and has to close them.
      CloseHandle(ev.u.LoadDll.hFile);
    } else if (ev.dwDebugEventCode == CREATE_PROCESS_DEBUG_EVENT &&
               ev.u.CreateProcessInfo.hFile != nullptr) {
      CloseHandle(ev.u.CreateProcessInfo.hFile);
    }
    // Checked before continuing, because the exit event must still be continued so the child can
    // end.
    bool exited = ev.dwDebugEventCode == EXIT_PROCESS_DEBUG_EVENT;
    ContinueDebugEvent(ev.dwProcessId, ev.dwThreadId, status);
    if (exited) break;
  }
  CloseHandle(pi.hThread);
  CloseHandle(pi.hProcess);
  return out;
}

TEST(Win32Log, WithoutStandardErrorLinesReachTheDebuggerOutput) {
  using ::testing::Contains;
  using ::testing::HasSubstr;
  using ::testing::Not;
  std::vector<std::string> lines = debuggerOutput("log");
  // Without the date and time, one call per entry; the entry holding a NUL is lost.
  EXPECT_THAT(lines, Contains("kd debugger line \xC3\xBC\n")) << ::testing::PrintToString(lines);
  EXPECT_THAT(lines, Not(Contains(HasSubstr("kd hidden"))));
  // Text passed to fatal reaches the debugger as well.
  EXPECT_THAT(debuggerOutput("fatal"), Contains("kd last words\n"));
}

// With no URL schemes, Startup writes no key named after the program ID under the current user's
// Software key.
TEST(Win32LaunchURL, TheEmptySchemeListRecordsNothing) {
  Startup();
  ASSERT_EQ(urlSchemeList(), "");
  HKEY key = nullptr;
  const std::wstring program = L"Software\\" + base::Utf8ToWide(appID());
  EXPECT_NE(RegOpenKeyExW(HKEY_CURRENT_USER, program.c_str(), 0, KEY_READ, &key), ERROR_SUCCESS);
  if (key != nullptr) RegCloseKey(key);
}

TEST(Win32CommandLine, SplitsAsTheSystemRuntimeDoes) {
  struct Case {
    const wchar_t* line;
    std::vector<std::string> want;
  } cases[] = {
      {L"\"C:\\Program Files\\kd\\kdconverter.exe\" --launch-url \"kd://a b\"",
       {"C:\\Program Files\\kd\\kdconverter.exe", "--launch-url", "kd://a b"}},
      {L"C:\\kd\\k.exe  a\\\\\\\"b \"c\\\\\" d\"\"e", {"C:\\kd\\k.exe", "a\\\"b", "c\\", "de"}},
      {L"k.exe \"\" \"x\"\"y\"", {"k.exe", "", "x\"y"}},
      {L"C:\\dir\\\"quoted\".exe", {"C:\\dir\\\"quoted\".exe"}},
      {L"", {""}},
  };
  // The cases cover a quoted program, backslashes before a quote and elsewhere, doubled quotes
  // inside quotes, a program with quotes in the middle, and the empty line.
  for (const Case& c : cases) {
    SCOPED_TRACE(base::WideToUtf8(c.line));
    EXPECT_EQ(splitCommandLine(c.line), c.want);
  }
  // appID comes from the same split of the process's own command line.
  EXPECT_EQ(appID(), programID(commandLine().at(0)));
}

}  // namespace
}  // namespace kd::shell
