// url_scheme_windows_test.cpp - URL schemes in the registry and launch URLs
// handed to a real window, in a build whose scheme list is
// "kdtest-a,kdtest-b".
#include "shell/url_scheme_windows.h"

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <vector>

#include "base/utf.h"
#include "shell/app.h"
#include "shell/launch_url.h"
#include "shell/live_window_test.h"

namespace kd::shell {
namespace {

std::wstring classKey(const std::string& scheme) {
  return L"Software\\Classes\\" + base::Utf8ToWide(scheme);
}

std::wstring value(const std::wstring& key, const wchar_t* name) {
  wchar_t buf[1024];
  DWORD bytes = sizeof(buf);
  if (RegGetValueW(HKEY_CURRENT_USER, key.c_str(), name, RRF_RT_REG_SZ, nullptr, buf, &bytes)) {
    return L"<none>";
  }
  return buf;
}

bool exists(const std::wstring& key) {
  HKEY h = nullptr;
  if (RegOpenKeyExW(HKEY_CURRENT_USER, key.c_str(), 0, KEY_READ, &h)) return false;
  RegCloseKey(h);
  return true;
}

void removeTree(const std::wstring& key) { RegDeleteTreeW(HKEY_CURRENT_USER, key.c_str()); }

TEST(URLSchemes, RegisterRefuseAnotherProgramsSchemeAndUnregister) {
  Startup();
  ASSERT_EQ(urlSchemeList(), "kdtest-a,kdtest-b");
  const std::string id = appID();
  // Start-up registers the build's list on a task of its own; it records the
  // list last.
  const std::vector<std::string> built{"kdtest-a", "kdtest-b"};
  // Start-up registers on a detached thread and records the list last, so polling for the list, up
  // to 100 × 50 ms = 5 s, waits until every key is written.
  for (int i = 0; i < 100 && registeredSchemes(id) != built; ++i) Sleep(50);
  EXPECT_EQ(registeredSchemes(id), built);
  EXPECT_EQ(value(classKey("kdtest-b"), L"appid"), base::Utf8ToWide(id));
  // Clearing the keys and the list lets the calls below start from nothing.
  for (const char* s : {"kdtest-a", "kdtest-b", "kdtest-taken"}) removeTree(classKey(s));
  removeTree(L"Software\\" + base::Utf8ToWide(id));
  EXPECT_TRUE(registeredSchemes(id).empty());

  // The empty entry is skipped both as a key and in the recorded list.
  base::Error err = registerSchemes(id, {"kdtest-a", "", "kdtest-b"});
  ASSERT_FALSE(err) << err.text();
  EXPECT_EQ(registeredSchemes(id), (std::vector<std::string>{"kdtest-a", "kdtest-b"}));
  wchar_t exe[MAX_PATH];
  GetModuleFileNameW(nullptr, exe, MAX_PATH);
  const std::wstring quoted = L"\"" + std::wstring(exe) + L"\"";
  EXPECT_EQ(value(classKey("kdtest-a"), nullptr), L"URL:kdtest-a Protocol");
  EXPECT_EQ(value(classKey("kdtest-a"), L"URL Protocol"), L"");
  EXPECT_EQ(value(classKey("kdtest-a"), L"appid"), base::Utf8ToWide(id));
  EXPECT_EQ(value(classKey("kdtest-a") + L"\\DefaultIcon", nullptr), quoted + L",1");
  EXPECT_EQ(value(classKey("kdtest-b") + L"\\shell\\open\\command", nullptr),
            quoted + L" --launch-url \"%1\"");
  // Registering again over its own keys is fine.
  EXPECT_FALSE(registerSchemes(id, {"kdtest-a"}));

  // A scheme that another program owns stops the registration and leaves
  // the recorded list as it was.
  HKEY taken = nullptr;
  // A key whose appid is a different program's, as that program's registration would leave it.
  RegCreateKeyExW(HKEY_CURRENT_USER, classKey("kdtest-taken").c_str(), 0, nullptr, 0,
                  KEY_ALL_ACCESS, nullptr, &taken, nullptr);
  const std::wstring other = L"other.exe";
  RegSetValueExW(taken, L"appid", 0, REG_SZ, reinterpret_cast<const BYTE*>(other.c_str()),
                 DWORD((other.size() + 1) * sizeof(wchar_t)));
  RegCloseKey(taken);
  // kdtest-taken comes first, so kdtest-b is never reached and the list stays {"kdtest-a"} from
  // the call above.
  err = registerSchemes(id, {"kdtest-taken", "kdtest-b"});
  EXPECT_EQ(err.text(), "scheme kdtest-taken already registered by another application");
  EXPECT_EQ(registeredSchemes(id), (std::vector<std::string>{"kdtest-a"}));

  // Only kdtest-a is owned and deleted. The other program's key stays, the missing and empty names
  // are skipped, and kdtest-b, which is not listed, is left as well.
  unregisterSchemes(id, {"kdtest-a", "kdtest-taken", "kdtest-missing", ""});
  EXPECT_FALSE(exists(classKey("kdtest-a")));
  EXPECT_TRUE(exists(classKey("kdtest-taken")));
  EXPECT_TRUE(exists(classKey("kdtest-b")));
  for (const char* s : {"kdtest-b", "kdtest-taken"}) removeTree(classKey(s));
  removeTree(L"Software\\" + base::Utf8ToWide(id));
}

TEST(URLSchemes, ALaunchURLHandedToTheWindowReachesTheHandler) {
  // The test needs a real window; without a display it passes with no checks.
  if (!testing::haveDisplay()) return;
  std::vector<std::string> handled;  // on the window thread
  std::atomic<DWORD> handlerThread{0};
  setLaunchHandler([&](const URLEvent& e) {
    handled.push_back(e.URL.String());
    handlerThread = GetCurrentThreadId();
    return true;
  });
  std::vector<LRESULT> answers;
  testing::liveWindow live;
  live.options = {Title("kd-url-test"), Size(200, 100), Decorated(false)};
  live.script = [&](::HWND h) {
    broadcastURI(h, "KDTEST-B://xn--e1afmkfd/open?x=1");
    // A scheme outside the build's list is expected never to reach the handler, even though the
    // handler accepts everything.
    broadcastURI(h, "other://declined");
    // Malformed payloads: no terminator within cbData, an odd byte count.
    const wchar_t raw[] = {L'k', L'd', L't', L'e', L's', L't', L'-', L'a', L':', L'x'};
    // Ten characters and no NUL within cbData; expected to be dropped.
    COPYDATASTRUCT unterminated{kLaunchURLMarker, sizeof(raw), const_cast<wchar_t*>(raw)};
    answers.push_back(SendMessageW(h, WM_COPYDATA, 0, LPARAM(&unterminated)));
    const wchar_t odd[] = L"kdtest-a:odd";
    // 25 bytes, half a character short; expected to be dropped.
    COPYDATASTRUCT oddSize{kLaunchURLMarker, sizeof(odd) - 1, const_cast<wchar_t*>(odd)};
    answers.push_back(SendMessageW(h, WM_COPYDATA, 0, LPARAM(&oddSize)));
    // cbData spans both parts, but only the text up to the first NUL, "kdtest-a:fine", is expected
    // to arrive.
    const wchar_t fine[] = L"kdtest-a:fine\0trailing";
    COPYDATASTRUCT withTail{kLaunchURLMarker, sizeof(fine), const_cast<wchar_t*>(fine)};
    answers.push_back(SendMessageW(h, WM_COPYDATA, 0, LPARAM(&withTail)));
  };
  base::Error err = live.Run();
  setLaunchHandler(nullptr);
  EXPECT_FALSE(err) << err.text();
  // Every payload, dropped or not, is answered with 1.
  EXPECT_EQ(answers, (std::vector<LRESULT>{1, 1, 1}));
  EXPECT_EQ(handled, (std::vector<std::string>{"kdtest-b://пример/open?x=1", "kdtest-a:fine"}));
  // The handler runs on the window thread, not on the test's thread.
  EXPECT_NE(handlerThread.load(), GetCurrentThreadId());
}

}  // namespace
}  // namespace kd::shell
