// window_windows.h - the Win32 window driver: the window record, its map and
// the pieces of input translation that need no window.
#pragma once

#include <windows.h>
// After windows.h: the drop handle type.
#include <shellapi.h>

#include <atomic>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "shell/driver.h"
#include "shell/event_loop.h"
#include "shell/gpu_context.h"
#include "shell/window.h"
#include "shell/window_icon_windows.h"

namespace kd::shell {

/// What a GPU back-end needs of the window it binds to.
class nativeWindow {
 public:
  virtual ~nativeWindow() = default;
  struct handle {
    ::HWND hwnd = nullptr;
    ui::ImagePoint size;  // client area, pixels
  };
  virtual handle HWND() const = 0;
  virtual ::HDC HDC() const = 0;
};

class window final : public driver, public nativeWindow {
 public:
  explicit window(callbacks& cb);

  // driver
  void Configure(std::vector<Option> options) override;
  void EditorStateChanged(const editorState& old, const editorState& now) override;
  WindowEvent Event() override;
  void Frame(ui::OpList& list) override;
  void Invalidate() override;
  base::Result<std::unique_ptr<context>> NewContext() override;
  void Perform(WindowAction actions) override;
  void ProcessEvent(const kd::shell::Event& event) override;
  void ReadClipboard() override;
  void Run(std::function<void()> f) override;
  void SetAnimating(bool animating) override;
  void SetCursor(ui::Cursor cursor) override;
  void SetInputHint(uint8_t hint) override;
  void ShowTextInput(bool show) override;
  void WriteClipboard(std::string mime, std::string text) override;

  // nativeWindow
  handle HWND() const override { return {hwnd, config.Size}; }
  ::HDC HDC() const override { return hdc; }

  base::Error init();
  void runLoop();
  void update();
  void draw(bool sync);
  void wakeup();
  int hitTest(int x, int y);
  LRESULT handle_(UINT msg, WPARAM wParam, LPARAM lParam);
  /// WM_DROPFILES: one DndEvent with every path, then a frame.
  void dropped(HDROP h);
  /// WM_IME_STARTCOMPOSITION, WM_IME_COMPOSITION, WM_IME_ENDCOMPOSITION.
  LRESULT imeMessage(UINT msg, LPARAM lParam);
  base::Result<std::string> readClipboard();
  void writeClipboard(const std::string& text);

  ::HWND hwnd = nullptr;
  ::HDC hdc = nullptr;
  callbacks* w = nullptr;
  bool cursorIn = false;
  HCURSOR cursor = nullptr;
  bool animating = false;
  ui::ImagePoint borderSize;
  Config config;
  ui::ImagePoint frameDims;
  // Shared with the UI thread's calls into it: the window thread frees the
  // record once the DestroyEvent is handed over, while the woken receiver
  // may still be inside the hand-off.
  std::shared_ptr<eventLoop> loop;
  windowIconSet icons;

  // The system sends no pointer messages (Wine): the classic mouse messages
  // are translated instead.
  bool mouseMessages = false;
  bool mouseCaptured = false;
  // Copy of hwnd for wake-ups posted from other threads.
  std::atomic<::HWND> wakeHWND{nullptr};

 private:
  void pointerUpdate(ui::PointerKind kind, ui::PointerSource source, ui::PointerID id,
                     ui::Buttons buttons, POINT screen);
  void scrollEvent(WPARAM wParam, LPARAM lParam, bool horizontal, ui::Modifiers mods,
                   ui::Buttons buttons);
  std::optional<LRESULT> mouseMessage(UINT msg, WPARAM wParam, LPARAM lParam);
};

/// The window records by handle; written and read on window threads.
class windowMapType {
 public:
  void Store(::HWND h, window* w);
  void Delete(::HWND h);
  window* Load(::HWND h);

 private:
  std::mutex mu;
  std::map<::HWND, window*> m;
};
windowMapType& windowMap();

LRESULT CALLBACK windowProc(::HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);

/// The hit code for a client point of an undecorated window.
int hitCode(ui::ImagePoint border, ui::ImagePoint size, WindowMode mode, bool overMoveArea, int x,
            int y);

ui::Modifiers getModifiers();
/// The key name of a virtual-key code; none when the key has no name.
std::optional<std::string> convertKeyCode(WPARAM code);
POINT coordsFromlParam(LPARAM lParam);
ui::Buttons getPointerButtons(uint32_t pointerFlags);
/// Buttons held, from the MK_* flags of a classic mouse message.
ui::Buttons mouseButtons(WPARAM wParam);
/// The error text of a failed system call, as the system words it.
std::string systemErrorText(DWORD code);

}  // namespace kd::shell
