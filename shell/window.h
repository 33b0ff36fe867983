// window.h - the one top-level window of the window shell.
//
// A Window starts empty: options and actions given then are queued. The first
// Event creates the native window through the driver, which runs a window
// thread of its own. From then on two threads share the Window:
//   - the client (the UI thread) calls Event, Option, Perform and Run;
//   - the window thread runs the driver and, through `callbacks`, the event
//     coalescing, the frame processing and the fallback decorations.
// Invalidate may be called from any thread. Fields note who may touch them.
//
// Sections of the implementation:
//   window.cpp             - options, actions, Run, Event, Invalidate, creation
//   window_events.cpp      - processEvent and nextEvent (coalescing)
//   window_frame.cpp       - frames, GPU objects, router wishes, animation
//   window_decorations.cpp - the fallback title bar
//   window_callbacks.cpp   - the driver's way back into the Window
//   window_timer.cpp       - the delayed-redraw timer on a thread of its own
//   platform_windows.cpp, platform_none.cpp - the default constructor's platform
#pragma once

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

#include "base/channel.h"
#include "base/error.h"
#include "shell/decorations.h"
#include "shell/driver.h"
#include "shell/editor_state.h"
#include "shell/events.h"
#include "shell/gpu_context.h"
#include "shell/window_options.h"
#include "ui/cursor.h"
#include "ui/ops.h"
#include "ui/renderer.h"
#include "ui/router.h"

namespace kd::shell {

class Window;

/// The driver's only way into its Window; every operation runs on the window
/// thread.
class callbacks {
 public:
  explicit callbacks(Window& w) : w(w) {}
  /// Stops the program with "nil driver" when d is null.
  void SetDriver(driver* d);
  void Invalidate();
  void ProcessEvent(const Event& event);
  std::optional<WindowEvent> nextEvent();
  void ProcessFrame(ui::OpList& list, base::Channel<base::Token>* ack);
  /// The window action of an input area at p (pixels), if any.
  std::optional<WindowAction> ActionAt(ui::Point p);
  editorState EditorState();
  void SetComposingRegion(TextRange r);
  void SetEditorSelection(TextRange r);
  void EditorReplace(TextRange r, const std::string& text);
  void EditorInsert(const std::string& text);

 private:
  Window& w;
};

/// Makes the toolkit's GPU renderer for a context's interface.
using NewRendererFunc =
    std::function<base::Result<std::unique_ptr<ui::Renderer>>(const ui::GPUAPI& api)>;

/// What the shell needs from the platform; tests supply fakes.
struct platform {
  NewWindowFunc newWindow;
  NewRendererFunc newRenderer;
};

/// The platform's own window factory and GPU renderer.
platform defaultPlatform();

class Window {
 public:
  Window();
  explicit Window(platform p);
  Window(const Window&) = delete;
  Window& operator=(const Window&) = delete;
  ~Window();

  /// Applies window options; queued while no native window exists.
  void Option(std::vector<kd::shell::Option> options);
  /// Asks the window to act; mode bits become options.
  void Perform(WindowAction actions);
  /// Runs f on the window thread and waits for it; never call it there.
  void Run(std::function<void()> f);
  /// Client thread: the next event; creates the native window first if needed.
  WindowEvent Event();
  /// Any thread: asks for a new frame.
  void Invalidate();

 private:
  friend class callbacks;

  struct timerTask {
    std::shared_ptr<base::Channel<base::Token>> quit;
    std::shared_ptr<base::Channel<std::chrono::steady_clock::time_point>> update;
    std::thread thread;
  };

  struct lastFrameState {
    bool sync = false;
    ui::ImagePoint size;
    ui::ImagePoint off;
    ui::CallOp deco;
  };

  void init();
  void processEvent(const kd::shell::Event& e);
  // processEvent's handlers, one per kind of event; anything not the
  // window's own is input for the router.
  void handle(const wakeupEvent& e);
  void handle(const frameEvent& e);
  void handle(const DestroyEvent& e);
  void handle(const DndEvent& e);
  void handle(const ConfigEvent& e);
  void handle(const Win32ViewEvent& e);
  void handle(const ui::Event& e);
  std::optional<WindowEvent> nextEvent();
  void processFrame(ui::OpList& list, base::Channel<base::Token>* ack);
  class frameAck;
  struct lockedPass;
  base::Error validateAndProcess(ui::ImagePoint size, bool sync, ui::OpList& list,
                                 base::Channel<base::Token>* ack);
  // validateAndProcess's steps, in their order.
  /// Makes the context when the window draws and has none; sets `sync` then.
  base::Error makeContext(bool& sync);
  /// Brings the context's surface in line with the window, when `refresh`.
  base::Error refreshContext(bool refresh);
  /// Under the context lock: makes the renderer if need be, draws, hands the
  /// list back and presents.
  lockedPass drawAndPresent(ui::ImagePoint size, bool refresh, ui::OpList& list, frameAck& ack);
  base::Error makeRenderer();
  /// Presents the frame drawn, unless it changed nothing the window shows.
  base::Error present(ui::ImagePoint size);
  /// What a failed Present leaves: a device loss asks for a frame on new
  /// objects, a few times in a row; anything else closes the window.
  base::Error presentFailed(base::Error err);
  /// Draws the list; `skipped` tells that the context had no target to draw
  /// into (an occluded window's resize).
  base::Error frame(ui::OpList& list, ui::ImagePoint size, bool& skipped);
  void logFrame(ui::ImagePoint size, const ui::FrameStats& stats,
                std::chrono::nanoseconds present) const;
  void destroyGPU();
  void updateState();
  void updateCursor();
  void setNextFrame(std::chrono::steady_clock::time_point t);
  void updateAnimation();
  void scheduleInvalidate(std::chrono::steady_clock::time_point t);
  void stopTimer();
  void moveFocus(ui::FocusDirection dir);
  bool fallbackDecorate() const;
  ui::ImagePoint decorate(const FrameEvent& e, ui::OpList& ops);
  Config effectiveConfig() const;
  driver* currentDriver() const { return driver_.load(std::memory_order_acquire); }

  platform platform_;
  callbacks callbacks_{*this};

  std::vector<kd::shell::Option> initialOpts;  // client thread
  std::vector<WindowAction> initialActions;    // client thread
  std::unique_ptr<context> ctx;                // window thread
  std::unique_ptr<ui::Renderer> gpu;           // window thread
  timerTask timer;                             // window thread
  bool animating = false;
  bool hasNextFrame = false;
  std::chrono::steady_clock::time_point nextFrame;
  ui::ImageRect viewport;
  Metric metric;
  ui::Router queue;
  ui::Cursor cursor = ui::Cursor::Default;
  decorationState decorations;
  bool nocontext = false;
  editorState imeState;
  // Written on the window thread under invMu, read by the client without it.
  std::atomic<driver*> driver_{nullptr};
  // Client thread: the driver whose hand-off delivers the events, kept from
  // creation until its DestroyEvent has been taken.
  driver* eventDriver = nullptr;
  base::Error gpuErr;
  std::mutex invMu;
  bool mayInvalidate = false;  // guarded by invMu
  eventSummary coalesced;
  lastFrameState lastFrame;
  uint8_t lastInputHint = 0;  // the focused handler's hint last passed on
  int presentLosses = 0;      // device losses at Present in a row
  bool refreshAgain = false;  // the last frame found no target: Refresh before the next
  bool logFrames = false;     // KDDEBUG: a line per frame, with where its time went
};

}  // namespace kd::shell
