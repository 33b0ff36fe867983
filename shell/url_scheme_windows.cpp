// url_scheme_windows.cpp - scheme registration in the registry and the
// launch-URL hand-over between instances.
#include "shell/url_scheme_windows.h"

#include <algorithm>
#include <thread>

#include "base/utf.h"
#include "shell/app.h"
#include "shell/launch_url.h"
#include "shell/window_windows.h"

namespace kd::shell {
namespace {

// A registry key, closed on every way out.
class regKey {
 public:
  // Owns at most one HKEY that the destructor closes; copying is deleted so that two objects never
  // close the same handle.
  regKey() = default;
  ~regKey() { close(); }
  regKey(const regKey&) = delete;
  regKey& operator=(const regKey&) = delete;
  HKEY* out() { return &h; }
  HKEY get() const { return h; }
  // Returns RegCloseKey's status so that a caller can act on a failed close; the handle is cleared
  // either way, so a second call or the destructor does nothing.
  LSTATUS close() {
    LSTATUS r = ERROR_SUCCESS;
    if (h != nullptr) r = RegCloseKey(h);
    h = nullptr;
    return r;
  }

 private:
  HKEY h = nullptr;
};

base::Error regError(LSTATUS code) { return base::Error::Fail(systemErrorText(DWORD(code))); }

// Both helpers return the LSTATUS itself; zero is ERROR_SUCCESS, so callers read a nonzero result
// as failure.
LSTATUS openKey(HKEY parent, const std::wstring& path, regKey& key) {
  return RegOpenKeyExW(parent, path.c_str(), 0, KEY_ALL_ACCESS, key.out());
}

LSTATUS createKey(HKEY parent, const std::wstring& path, regKey& key, DWORD* disposition) {
  return RegCreateKeyExW(parent, path.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, key.out(),
                         disposition);
}

// The first query learns the type and byte size, and the second reads into a buffer one wide
// character longer than reported, so data stored without its terminator still ends in NUL. Cutting
// at the first NUL drops the terminator: "abc" stored in 8 bytes gives a 5-character buffer, cut
// back to 3.
base::Result<std::wstring> readString(HKEY key, const wchar_t* name) {
  DWORD type = 0, bytes = 0;
  LSTATUS r = RegQueryValueExW(key, name, nullptr, &type, nullptr, &bytes);
  if (r != ERROR_SUCCESS) return regError(r);
  if (type != REG_SZ && type != REG_EXPAND_SZ) return base::Error::Fail("not a string value");
  std::wstring value(bytes / sizeof(wchar_t) + 1, L'\0');
  bytes = DWORD(value.size() * sizeof(wchar_t));
  r = RegQueryValueExW(key, name, nullptr, &type, reinterpret_cast<BYTE*>(value.data()), &bytes);
  if (r != ERROR_SUCCESS) return regError(r);
  value.resize(wcsnlen(value.c_str(), value.size()));
  return value;
}

LSTATUS setString(HKEY key, const wchar_t* name, const std::wstring& value) {
  return RegSetValueExW(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                        DWORD((value.size() + 1) * sizeof(wchar_t)));
}

const std::wstring kClasses = L"Software\\Classes";

// GetModuleFileNameW returns the full buffer size when it truncates, so an n equal to the size
// means a retry with the buffer doubled: 260, 520, 1040 characters and so on.
base::Result<std::wstring> executablePath() {
  std::wstring path(MAX_PATH, L'\0');
  for (;;) {
    DWORD n = GetModuleFileNameW(nullptr, path.data(), DWORD(path.size()));
    if (n == 0) return base::Error::Fail(systemErrorText(GetLastError()));
    if (n < path.size()) {
      path.resize(n);
      return path;
    }
    path.resize(path.size() * 2);
  }
}

// The scheme's key under HKCU\Software\Classes is taken over only if it is new or its "appid"
// equals programID; a missing or non-string appid counts as another program's.
base::Error registerScheme(const std::string& programID, const std::string& scheme) {
  const std::wstring id = base::Utf8ToWide(programID), name = base::Utf8ToWide(scheme);
  regKey key;
  DWORD disposition = 0;
  if (LSTATUS r = createKey(HKEY_CURRENT_USER, kClasses + L"\\" + name, key, &disposition)) {
    return regError(r);
  }
  if (disposition == REG_OPENED_EXISTING_KEY) {
    base::Result<std::wstring> owner = readString(key.get(), L"appid");
    if (!owner || *owner != id) {
      return base::Error::Fail("scheme " + scheme + " already registered by another application");
    }
  }
  base::Result<std::wstring> exe = executablePath();
  if (!exe) return exe.error();
  const std::wstring quoted = L"\"" + *exe + L"\"";
  if (LSTATUS r = setString(key.get(), L"", L"URL:" + name + L" Protocol")) return regError(r);
  // The empty "URL Protocol" value marks the key as a URL scheme for the Windows shell; the
  // command below passes the URL as one quoted argument after kLaunchSwitch.
  if (LSTATUS r = setString(key.get(), L"URL Protocol", L"")) return regError(r);
  if (LSTATUS r = setString(key.get(), L"appid", id)) return regError(r);
  {
    regKey icon;
    if (LSTATUS r = createKey(key.get(), L"DefaultIcon", icon, nullptr)) return regError(r);
    if (LSTATUS r = setString(icon.get(), L"", quoted + L",1")) return regError(r);
  }
  regKey command;
  if (LSTATUS r = createKey(key.get(), L"shell\\open\\command", command, nullptr)) {
    return regError(r);
  }
  const std::wstring line = quoted + L" " + base::Utf8ToWide(kLaunchSwitch) + L" \"%1\"";
  if (LSTATUS r = setString(command.get(), L"", line)) return regError(r);
  return {};
}

}  // namespace

// Any failure, including a "URISchemes" value that is not REG_MULTI_SZ, gives an empty list.
std::vector<std::string> registeredSchemes(const std::string& programID) {
  regKey key;
  if (openKey(HKEY_CURRENT_USER, L"Software\\" + base::Utf8ToWide(programID), key)) return {};
  DWORD type = 0, bytes = 0;
  if (RegQueryValueExW(key.get(), L"URISchemes", nullptr, &type, nullptr, &bytes) ||
      type != REG_MULTI_SZ) {
    return {};
  }
  // Two spare characters guarantee the double NUL that ends the list, even when the stored data
  // lacks it.
  std::wstring data(bytes / sizeof(wchar_t) + 2, L'\0');
  bytes = DWORD(data.size() * sizeof(wchar_t));
  if (RegQueryValueExW(key.get(), L"URISchemes", nullptr, &type,
                       reinterpret_cast<BYTE*>(data.data()), &bytes)) {
    return {};
  }
  std::vector<std::string> names;
  // The loop stops at the first empty entry, which ends the list: "a\0b\0\0" gives {"a", "b"}.
  for (size_t at = 0; at < data.size() && data[at] != L'\0';) {
    size_t end = data.find(L'\0', at);
    names.push_back(base::WideToUtf8(std::wstring_view(data).substr(at, end - at)));
    at = end + 1;
  }
  return names;
}

// Every key is written before the list is recorded. The first failing scheme returns at once, so
// the recorded list stays the previous one, while schemes registered before the failure keep their
// keys.
base::Error registerSchemes(const std::string& programID, const std::vector<std::string>& schemes) {
  for (const std::string& scheme : schemes) {
    if (scheme.empty()) continue;
    if (auto err = registerScheme(programID, scheme)) return err;
  }
  regKey key;
  if (LSTATUS r =
          createKey(HKEY_CURRENT_USER, L"Software\\" + base::Utf8ToWide(programID), key, nullptr)) {
    return regError(r);
  }
  std::wstring multi;
  // An empty entry would end the multi-string early.
  for (const std::string& scheme : schemes) {
    if (!scheme.empty()) multi += base::Utf8ToWide(scheme) + L'\0';
  }
  // This second NUL ends the multi-string; with no non-empty scheme the value is a lone NUL, which
  // reads back as an empty list.
  multi += L'\0';
  LSTATUS r = RegSetValueExW(key.get(), L"URISchemes", 0, REG_MULTI_SZ,
                             reinterpret_cast<const BYTE*>(multi.data()),
                             DWORD(multi.size() * sizeof(wchar_t)));
  return r == ERROR_SUCCESS ? base::Error() : regError(r);
}

// Missing keys, empty names, and schemes with a different appid or none are skipped; errors are
// ignored.
void unregisterSchemes(const std::string& programID, const std::vector<std::string>& schemes) {
  regKey classes;
  if (openKey(HKEY_CURRENT_USER, kClasses, classes)) return;
  const std::wstring id = base::Utf8ToWide(programID);
  for (const std::string& scheme : schemes) {
    if (scheme.empty()) continue;
    const std::wstring name = base::Utf8ToWide(scheme);
    regKey key;
    if (openKey(classes.get(), name, key)) continue;
    base::Result<std::wstring> owner = readString(key.get(), L"appid");
    if (!owner || *owner != id) continue;  // another program's: left in place
    // Deepest keys first, because RegDeleteKeyW removes only a key that has no subkeys.
    for (const wchar_t* sub : {L"DefaultIcon", L"shell\\open\\command", L"shell\\open", L"shell"}) {
      (void)RegDeleteKeyW(key.get(), sub);
    }
    // The scheme's own handle is closed before its key is deleted from Classes; a failed close
    // leaves the key in place.
    if (key.close() == ERROR_SUCCESS) (void)RegDeleteKeyW(classes.get(), name.c_str());
  }
}

// A URL with an embedded NUL is not sent, because the text is read only up to its first NUL.
// cbData counts the terminator, and SendMessageW returns only after the receiver has handled the
// message, so `text` stays alive throughout.
void broadcastURI(::HWND window, std::string_view url) {
  if (url.find('\0') != std::string_view::npos) return;
  std::wstring text = base::Utf8ToWide(url);
  COPYDATASTRUCT data{};
  data.dwData = kLaunchURLMarker;
  data.cbData = DWORD((text.size() + 1) * sizeof(wchar_t));
  data.lpData = text.data();
  SendMessageW(window, WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&data));
}

// Stale schemes are those recorded last time but missing from the build's list; each match removes
// one occurrence.
void urlSchemeStartup(std::string_view schemeList, const std::vector<std::string>& args) {
  if (schemeList.empty()) return;
  std::vector<std::string> schemes = splitSchemes(schemeList);
  std::vector<std::string> stale = registeredSchemes(appID());
  for (const std::string& scheme : schemes) {
    auto it = std::find(stale.begin(), stale.end(), scheme);
    if (it != stale.end()) stale.erase(it);
  }
  const std::string id = appID();
  // The threads get copies of id and the lists, since this function may return or end the process
  // before they finish.
  if (!stale.empty()) std::thread([id, stale] { unregisterSchemes(id, stale); }).detach();
  // A running instance is found by a window class named after appID. The URL is forwarded only for
  // arguments of exactly "<exe> <kLaunchSwitch> <url>", and the process then exits either way, so
  // registration is left to the first instance.
  if (::HWND running = FindWindowW(base::Utf8ToWide(id).c_str(), nullptr)) {
    if (args.size() == 3 && args[1] == kLaunchSwitch) broadcastURI(running, args[2]);
    ExitProcess(0);
  }
  std::thread([id, schemes] { (void)registerSchemes(id, schemes); }).detach();
}

}  // namespace kd::shell
