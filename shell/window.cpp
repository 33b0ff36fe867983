// window.cpp - options, actions, Run, Event, Invalidate and creation.
#include "shell/window.h"

#include <utility>

#include "base/environment.h"
#include "shell/fatal.h"

namespace kd::shell {
namespace {
constexpr const char* kDefaultTitle = "Window";
}  // namespace

Window::Window(platform p)
    : platform_(std::move(p)), logFrames(!base::GetEnv("KDDEBUG").value_or("").empty()) {}

Window::~Window() {
  // A client that leaves before its DestroyEvent (an early return, a failed
  // check) would leave the window thread waiting in the hand-off, reaching
  // into this Window: close the window and take its events up to the destroy.
  if (eventDriver != nullptr) {
    Perform(CloseAction);
    while (!std::holds_alternative<DestroyEvent>(Event())) {
    }
  }
  stopTimer();
}

void Window::Option(std::vector<kd::shell::Option> options) {
  if (options.empty()) return;
  if (currentDriver() == nullptr) {
    for (auto& opt : options) initialOpts.push_back(std::move(opt));
    return;
  }
  Run([&] {
    Config scratch;
    scratch.Decorated = decorations.enabled;
    applyOptions(scratch, metric, options);
    decorations.enabled = scratch.Decorated;
    options.push_back(decoHeightOpt(decorations.enabled ? decorations.height : 0));
    // The window may have been destroyed since the caller looked.
    if (driver* d = currentDriver()) d->Configure(std::move(options));
    setNextFrame({});
    updateAnimation();
  });
}

void Window::Perform(WindowAction actions) {
  SplitActions split = splitActions(actions);
  Option(std::move(split.modeOptions));
  if (split.rest == 0) return;
  if (currentDriver() == nullptr) {
    initialActions.push_back(split.rest);
    return;
  }
  Run([&] {
    if (driver* d = currentDriver()) d->Perform(actions);
  });
}

void Window::Run(std::function<void()> f) {
  driver* d = currentDriver();
  if (d == nullptr) {
    f();
    return;
  }
  auto done = std::make_shared<base::Channel<base::Token>>(0);
  d->Run([f = std::move(f), done] {
    struct CloseOnExit {
      base::Channel<base::Token>& ch;
      ~CloseOnExit() { ch.Close(); }
    } closer{*done};
    f();
  });
  (void)done->Receive();
}

WindowEvent Window::Event() {
  if (eventDriver == nullptr) {
    init();
    eventDriver = currentDriver();
  }
  if (eventDriver == nullptr) {
    // A failed creation: its DestroyEvent was recorded before newWindow returned.
    if (std::optional<WindowEvent> e = nextEvent()) return std::move(*e);
    fatal("window initialization failed without a DestroyEvent");
  }
  // The driver's hand-off stays the source until its DestroyEvent arrives:
  // `driver` is cleared as soon as the destroy is recorded, while drops
  // recorded before it are still on their way.
  WindowEvent e = eventDriver->Event();
  if (std::holds_alternative<DestroyEvent>(e)) eventDriver = nullptr;
  return e;
}

void Window::Invalidate() {
  std::lock_guard lock(invMu);
  if (!mayInvalidate) return;
  mayInvalidate = false;
  if (driver* d = currentDriver()) d->Invalidate();
}

void Window::init() {
  ui::Theme theme = decorationTheme();
  float height = measureDecorationHeight(theme);

  std::vector<kd::shell::Option> options = {Size(800, 600), Title(kDefaultTitle), Decorated(true),
                                            decoHeightOpt(height)};
  for (auto& opt : initialOpts) options.push_back(std::move(opt));
  initialOpts.clear();

  Config cfg;
  applyOptions(cfg, Metric{}, options);
  nocontext = cfg.CustomRenderer;
  decorations.enabled = cfg.Decorated;
  decorations.theme = std::move(theme);
  decorations.height = height;
  imeState.compose = {-1, -1};

  platform_.newWindow(callbacks_, std::move(options));

  std::vector<WindowAction> actions = std::move(initialActions);
  initialActions.clear();
  for (WindowAction a : actions) Perform(a);
}

}  // namespace kd::shell
