// clipboard_windows.cpp - the router's clipboard on the system clipboard, as
// UTF-16 text.
#include <cstring>
#include <string>

#include "base/utf.h"
#include "shell/window_windows.h"

namespace kd::shell {
namespace {

constexpr const char* kTextType = "application/text";

// Open only inside one call, closed on every way out.
class openClipboard {
 public:
  explicit openClipboard(::HWND h) : open(OpenClipboard(h) != FALSE) {}
  ~openClipboard() {
    if (open) CloseClipboard();
  }
  openClipboard(const openClipboard&) = delete;
  openClipboard& operator=(const openClipboard&) = delete;
  const bool open;
};

class globalLock {
 public:
  explicit globalLock(HGLOBAL mem) : mem(mem), data(GlobalLock(mem)) {}
  ~globalLock() {
    if (data != nullptr) GlobalUnlock(mem);
  }
  globalLock(const globalLock&) = delete;
  globalLock& operator=(const globalLock&) = delete;
  HGLOBAL mem;
  void* data;
};

}  // namespace

base::Result<std::string> window::readClipboard() {
  openClipboard clip(windowHandle());
  if (!clip.open)
    return base::Error::Fail("OpenClipboard failed: " + systemErrorText(GetLastError()));
  HANDLE data = GetClipboardData(CF_UNICODETEXT);
  if (data == nullptr) {
    return base::Error::Fail("GetClipboardData failed: " + systemErrorText(GetLastError()));
  }
  globalLock lock(data);
  if (lock.data == nullptr) {
    return base::Error::Fail("GlobalLock failed: " + systemErrorText(GetLastError()));
  }
  // The copy outlives the clipboard's data; the text ends at its NUL or at
  // the end of the block, whichever comes first.
  const auto* units = static_cast<const wchar_t*>(lock.data);
  size_t max = GlobalSize(data) / sizeof(wchar_t);
  size_t n = 0;
  while (n < max && units[n] != L'\0') ++n;
  return base::WideToUtf8(std::wstring_view(units, n));
}

void window::ReadClipboard() {
  // A request is always answered: empty text after any failure.
  base::Result<std::string> text = readClipboard();
  ProcessEvent(ui::Event{ui::ClipboardDataEvent{kTextType, text ? *text : std::string()}});
}

void window::writeClipboard(const std::string& text) {
  openClipboard clip(windowHandle());
  if (!clip.open || !EmptyClipboard()) return;
  if (text.find('\0') != std::string::npos) return;  // the clipboard stays emptied
  std::wstring units = base::Utf8ToWide(text);
  size_t bytes = (units.size() + 1) * sizeof(wchar_t);
  HGLOBAL mem = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, bytes);
  if (mem == nullptr) return;
  {
    globalLock lock(mem);
    if (lock.data == nullptr) {
      GlobalFree(mem);
      return;
    }
    std::memcpy(lock.data, units.c_str(), bytes);
  }
  // On success the system owns the memory.
  if (SetClipboardData(CF_UNICODETEXT, mem) == nullptr) GlobalFree(mem);
}

void window::WriteClipboard(std::string, std::string text) { writeClipboard(text); }

}  // namespace kd::shell
