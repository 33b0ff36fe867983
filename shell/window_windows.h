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

#include "base/handle_windows.h"
#include "base/os_error.h"
#include "shell/driver.h"
#include "shell/event_loop.h"
#include "shell/gpu_context.h"
#include "shell/window.h"
#include "shell/window_dc_windows.h"
#include "shell/window_icon_windows.h"

namespace kd::shell {

/// What a GPU back-end needs of the window it binds to.
class nativeWindow {
 public:
  virtual ~nativeWindow() = default;
  struct handle {
    HWND hwnd = nullptr;
    ui::ImagePoint size;  // client area, pixels
  };
  /// The window and its client size.
  virtual handle Handle() const = 0;
  /// The window's own DC; null when the window has none.
  virtual HDC DC() const = 0;
};

/// The calls of window creation that may fail once the window exists, as a
/// table that tests replace to make them fail.
struct windowSetupCalls {
  BOOL(WINAPI* registerTouchWindow)(HWND, ULONG) = RegisterTouchWindow;
  BOOL(WINAPI* enableMouseInPointer)(BOOL) = EnableMouseInPointer;
};

/// The driver record: one native window and its window thread. Every member
/// but the loop, the thread handle and the wake-up handle belongs to the window
/// thread.
class window final : public driver, public nativeWindow {
 public:
  /// `thread`: the window thread, waited for once the window is destroyed.
  window(callbacks& cb, std::shared_ptr<base::WinHandle> thread);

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
  handle Handle() const override { return {dc.Window(), config.Size}; }
  HDC DC() const override { return dc.DC(); }

  /// Creates the native window; on failure no window is left, and nothing of
  /// it to serve.
  base::Error init(const windowSetupCalls& calls = {});
  /// After a successful init: configures and shows the window, then runs its
  /// message loop until the window is destroyed.
  void serve(std::vector<Option> options);
  /// The window procedure's work for this record; h is the window the message
  /// is for, which the record has forgotten once it was destroyed.
  LRESULT message(HWND h, UINT msg, WPARAM wParam, LPARAM lParam);

 private:
  HWND windowHandle() const { return dc.Window(); }
  void runLoop();
  void update();
  void draw(bool sync);
  void wakeup();
  int hitTest(int x, int y);
  LRESULT defaultProc(UINT msg, WPARAM wParam, LPARAM lParam);

  // The window procedure, one job each; each returns the message's result.
  /// WM_DESTROY: the last events, then the DC and the window are let go.
  void destroyed();
  /// WM_SETCURSOR.
  LRESULT cursorMessage(UINT msg, WPARAM wParam, LPARAM lParam);
  /// WM_GETMINMAXINFO, WM_WINDOWPOSCHANGED, WM_STYLECHANGED, WM_DPICHANGED.
  LRESULT sizeMessage(UINT msg, WPARAM wParam, LPARAM lParam);
  /// WM_NCCALCSIZE, WM_NCHITTEST: the undecorated window's own answers.
  LRESULT nonClientMessage(UINT msg, WPARAM wParam, LPARAM lParam);
  /// WM_KEYDOWN, WM_KEYUP, WM_SYSKEYDOWN, WM_SYSKEYUP.
  LRESULT keyMessage(UINT msg, WPARAM wParam, LPARAM lParam);
  /// WM_CHAR, WM_UNICHAR.
  LRESULT charMessage(UINT msg, WPARAM wParam);
  /// WM_COPYDATA: a launch URL, or the default.
  LRESULT copyData(UINT msg, WPARAM wParam, LPARAM lParam);
  /// WM_POINTERUPDATE, WM_POINTERDOWN, WM_POINTERUP, WM_POINTERCAPTURECHANGED,
  /// WM_POINTERWHEEL, WM_POINTERHWHEEL.
  LRESULT pointerMessage(UINT msg, WPARAM wParam, LPARAM lParam);
  /// The classic mouse messages, where the system sends no pointer messages;
  /// each of them then still gets the default.
  void mouseMessage(UINT msg, WPARAM wParam, LPARAM lParam);
  /// WM_DROPFILES: one DndEvent with every path, then a frame.
  void dropped(HDROP h);
  /// WM_IME_STARTCOMPOSITION, WM_IME_COMPOSITION, WM_IME_ENDCOMPOSITION.
  LRESULT imeMessage(UINT msg, LPARAM lParam);

  void pointerUpdate(ui::PointerKind kind, ui::PointerSource source, ui::PointerID id,
                     ui::Buttons buttons, POINT screen);
  void scrollEvent(WPARAM wParam, LPARAM lParam, bool horizontal, ui::Modifiers mods,
                   ui::Buttons buttons);
  base::Result<std::string> readClipboard();
  void writeClipboard(const std::string& text);

  windowDC dc;                // the window and its DC; empty before init and after WM_DESTROY
  callbacks* w = nullptr;     // the way back to the Window; cleared at WM_DESTROY
  bool cursorIn = false;      // the last WM_SETCURSOR was over the client area
  HCURSOR cursor = nullptr;   // shown over the client area; a shared cursor, never destroyed
  bool animating = false;     // draw whenever the queue is empty
  ui::ImagePoint borderSize;  // the sizing frame's width and height
  Config config;              // the window's settings as the driver knows them
  ui::ImagePoint frameDims;   // window size less client size
  // Shared with the UI thread's calls into it: the window thread frees the
  // record once the DestroyEvent is handed over, while the woken receiver
  // may still be inside the hand-off.
  std::shared_ptr<eventLoop> loop;
  // The window thread itself, waited for after the DestroyEvent. The process
  // may exit as soon as the DestroyEvent is handed over, and an exit that
  // cuts the window thread short inside the system's window teardown can
  // leave the window on screen and the process hanging.
  std::shared_ptr<base::WinHandle> thread;
  windowIconSet icons;  // the icons the window shows, kept while it may show them

  // The system sends no pointer messages (Wine): the classic mouse messages
  // are translated instead.
  bool mouseMessages = false;
  bool mouseCaptured = false;
  // Copy of the window handle for wake-ups posted from other threads.
  std::atomic<HWND> wakeHWND{nullptr};
};

/// The window records by handle; written and read on window threads.
class windowMapType {
 public:
  void Store(HWND h, window* w);
  void Delete(HWND h);
  window* Load(HWND h);

 private:
  std::mutex mu;
  std::map<HWND, window*> m;
};
windowMapType& windowMap();

LRESULT CALLBACK windowProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);

/// The hit code for a client point of an undecorated window.
int hitCode(ui::ImagePoint border, ui::ImagePoint size, WindowMode mode, bool overMoveArea, int x,
            int y);

ui::Modifiers getModifiers();
/// The key name of a virtual-key code; none when the key has no name.
std::optional<std::string> convertKeyCode(WPARAM code);
POINT coordsFromlParam(LPARAM lParam);
ui::Buttons getPointerButtons(uint32_t pointerFlags);
/// The kind of event a pointer message makes of the pointer's data: press or
/// release by the button that changed, else move; cancel for a cancelled
/// pointer and for the loss of capture.
ui::PointerKind pointerKind(UINT msg, const POINTER_INFO& info);
/// Buttons held, from the MK_* flags of a classic mouse message.
ui::Buttons mouseButtons(WPARAM wParam);
/// The error text of a failed system call, as the system words it, ready to
/// go on inside a message.
inline std::string systemErrorText(DWORD code) {
  return base::SystemErrorText(code, {.dropFinalPeriod = true, .unknownPrefix = "error "});
}

}  // namespace kd::shell
