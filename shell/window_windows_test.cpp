// window_windows_test.cpp - the Win32 driver: input translation tables, and a
// real window under the test display that draws, takes a click and closes.
#include <windows.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>

#include "base/utf.h"
#include "shell/app.h"
#include "shell/new_context.h"
#include "shell/window.h"
#include "shell/window_windows.h"
#include "ui/clickable.h"

namespace kd::shell {
namespace {

TEST(Win32Input, KeyNames) {
  struct Case {
    WPARAM code;
    const char* name;  // nullptr: no name
  } cases[] = {
      {VK_BACK, "⌫"},       {VK_DELETE, "⌦"},   {VK_TAB, "Tab"},    {VK_RETURN, "⏎"},
      {'0', "0"},           {'9', "9"},         {'A', "A"},         {'Z', "Z"},
      {VK_F1, "F1"},        {VK_F10, "F10"},    {VK_F12, "F12"},    {VK_F13, nullptr},
      {VK_INSERT, nullptr}, {VK_LWIN, "Super"}, {VK_RWIN, "Super"}, {VK_OEM_5, "\\"},
      {VK_OEM_102, "\\"},   {VK_OEM_3, "`"},    {VK_ESCAPE, "⎋"},   {VK_SPACE, "Space"},
      {VK_NEXT, "⇟"},       {VK_LEFT, "←"},     {'a', nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.code);
    std::optional<std::string> name = convertKeyCode(c.code);
    if (c.name == nullptr) {
      EXPECT_FALSE(name.has_value());
    } else {
      EXPECT_EQ(name.value_or("<none>"), c.name);
    }
  }
}

TEST(Win32Input, HitCodesOfAnUndecoratedWindow) {
  const ui::ImagePoint border{4, 4}, size{950, 650};
  struct Case {
    WindowMode mode;
    bool move;
    int x, y;
    int want;
  } cases[] = {
      {WindowMode::Windowed, false, 0, 0, HTTOPLEFT},
      {WindowMode::Windowed, false, 949, 300, HTRIGHT},
      {WindowMode::Windowed, false, 946, 300, HTRIGHT},
      {WindowMode::Windowed, true, 945, 300, HTCAPTION},
      {WindowMode::Windowed, false, 945, 300, HTCLIENT},
      {WindowMode::Windowed, false, 300, 646, HTBOTTOM},
      {WindowMode::Windowed, true, 300, 0, HTTOP},
      {WindowMode::Windowed, false, 949, 649, HTBOTTOMRIGHT},
      {WindowMode::Windowed, false, 0, 649, HTBOTTOMLEFT},
      {WindowMode::Windowed, false, 949, 2, HTTOPRIGHT},
      {WindowMode::Maximized, true, 0, 0, HTCAPTION},
      {WindowMode::Maximized, false, 949, 649, HTCLIENT},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.x) + "," + std::to_string(c.y));
    EXPECT_EQ(hitCode(border, size, c.mode, c.move, c.x, c.y), c.want);
  }
}

TEST(Win32Input, CoordinatesAreSigned16Bit) {
  POINT p = coordsFromlParam(LPARAM(MAKELONG(uint16_t(-5), uint16_t(70))));
  EXPECT_EQ(p.x, -5);
  EXPECT_EQ(p.y, 70);
}

TEST(Win32Input, PointerAndMouseButtons) {
  EXPECT_EQ(getPointerButtons(0x10 | 0x40 | 0x100),
            ui::ButtonPrimary | ui::ButtonTertiary | ui::ButtonFifth);
  EXPECT_EQ(getPointerButtons(0x8000), 0);
  EXPECT_EQ(mouseButtons(MK_LBUTTON | MK_RBUTTON | MK_XBUTTON2 | MK_SHIFT),
            ui::ButtonPrimary | ui::ButtonSecondary | ui::ButtonFifth);
}

struct fakeBackend {
  int priority;
  const char* failure;  // nullptr: succeeds
};

class nullContext final : public context {
 public:
  ui::GPUAPI API() const override { return ui::OpenGLES{}; }
  base::Error Lock() override { return {}; }
  base::Error Present() override { return {}; }
  base::Error Refresh() override { return {}; }
  void Release() override {}
  base::Result<ui::RenderTarget> RenderTarget() override {
    return ui::RenderTarget{ui::OpenGLESRenderTarget{}};
  }
  void Unlock() override {}
};

TEST(Win32Window, NewContextTriesBackendsByPriority) {
  struct Case {
    std::vector<fakeBackend> backends;
    const char* want;  // nullptr: a context
  } cases[] = {
      {{}, "NewContext: no available GPU drivers"},
      {{{2, "egl: failed"}, {1, "d3d: failed"}},
       "NewContext: failed to create a GPU device, tried: d3d: failed, egl: failed"},
      {{{2, nullptr}, {1, "d3d: failed"}}, nullptr},
  };
  const std::vector<gpuAPI> saved = gpuAPIs();
  Window owner;
  callbacks cb(owner);
  window rec(cb);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.want ? c.want : "context");
    gpuAPIs().clear();
    for (const fakeBackend& b : c.backends) {
      gpuAPIs().push_back(
          {b.priority, [b](nativeWindow&) -> base::Result<std::unique_ptr<context>> {
             if (b.failure != nullptr) return base::Error::Fail(b.failure);
             return std::unique_ptr<context>(std::make_unique<nullContext>());
           }});
    }
    auto got = rec.NewContext();
    if (c.want == nullptr) {
      EXPECT_TRUE(got.ok()) << got.error().text();
    } else {
      ASSERT_FALSE(got.ok());
      EXPECT_EQ(got.error().text(), c.want);
    }
  }
  gpuAPIs() = saved;
}

// Runs a shell command on the host and returns its standard output. Wine
// gives no waitable handle for a host process, so its output file appears
// only once complete, and that is awaited, bounded.
std::string host(const std::string& script) {
  char out[MAX_PATH];
  std::snprintf(out, sizeof(out), "/tmp/kd-w32-test-%lu.out",
                static_cast<unsigned long>(GetCurrentProcessId()));
  const std::string part = std::string(out) + ".part";
  std::wstring cmd = base::Utf8ToWide("/bin/sh -c \"{ " + script + "; } > " + part + "; mv " +
                                      part + " " + out + "\"");
  STARTUPINFOW si{};
  si.cb = sizeof(si);
  PROCESS_INFORMATION pi{};
  if (!CreateProcessW(nullptr, cmd.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si,
                      &pi)) {
    ADD_FAILURE() << "CreateProcessW failed: " << GetLastError();
    return {};
  }
  CloseHandle(pi.hThread);
  CloseHandle(pi.hProcess);
  const std::wstring file = base::Utf8ToWide(std::string("Z:") + out);
  for (int i = 0; i < 600 && GetFileAttributesW(file.c_str()) == INVALID_FILE_ATTRIBUTES; ++i) {
    Sleep(50);
  }
  std::ifstream in(file.c_str());
  std::stringstream s;
  s << in.rdbuf();
  in.close();
  DeleteFileW(file.c_str());
  return s.str();
}

constexpr ui::Color kFill{0x33, 0x66, 0xCC, 0xFF};

TEST(Win32Window, DrawsTakesAClickAndCloses) {
  if (std::getenv("DISPLAY") == nullptr) GTEST_SKIP() << "no display";
  Startup();
  Window win;
  win.Option({Title("kd-w32-test"), Size(320, 240), Decorated(false)});
  ui::Clickable click;
  ui::OpList ops;
  bool clicked = false, keyed = false;
  std::optional<base::Error> destroyed;
  ui::ImagePoint size;

  // The display is looked at and clicked from a helper while the UI thread
  // keeps serving the window; without a click in time the helper gives up.
  std::mutex mu;
  std::condition_variable cv;
  bool sawClick = false, giveUp = false;
  std::string pixel;
  std::thread helper;
  while (!destroyed) {
    WindowEvent e = win.Event();
    if (auto* d = std::get_if<DestroyEvent>(&e)) destroyed = d->Err;
    auto* fe = std::get_if<FrameEvent>(&e);
    if (fe == nullptr) continue;
    size = fe->Size;
    ui::LayoutContext ctx = NewContext(ops, *fe);
    if (click.Clicked(ctx)) clicked = true;
    if (ctx.Source.Key(ui::KeyFilter{"A", ui::ModCtrl, 0})) keyed = true;
    click.Layout(ctx, [](ui::LayoutContext c) {
      c.Ops->SetColor(kFill);
      c.Ops->Paint();
      return ui::Dimensions{c.Constraints.Max};
    });
    fe->Frame(ops);
    bool stop;
    {
      std::lock_guard lock(mu);
      if (clicked && keyed) sawClick = true;
      stop = sawClick || giveUp;
    }
    cv.notify_all();
    if (stop) win.Perform(CloseAction);
    if (!helper.joinable() && size.X > 0) {
      helper = std::thread([&] {
        std::string got = host(
            "for i in $(seq 100); do id=$(xdotool search --onlyvisible --name kd-w32-test | "
            "head -1); [ ${#id} -gt 0 ] && break; sleep 0.1; done;"
            " import -window root /tmp/kd-w32-test.png;"
            " eval $(xdotool getwindowgeometry --shell $id);"
            " import -window root -crop 1x1+$((X+20))+$((Y+20)) -depth 8 txt:- | tail -1;"
            " xdotool mousemove --window $id 160 120 click 1 key ctrl+a");
        std::unique_lock lock(mu);
        pixel = got;
        if (!cv.wait_for(lock, std::chrono::seconds(10), [&] { return sawClick; })) {
          giveUp = true;
          lock.unlock();
          win.Invalidate();
        }
      });
    }
  }
  if (helper.joinable()) helper.join();
  EXPECT_EQ(size, (ui::ImagePoint{320, 240}));
  EXPECT_THAT(pixel, ::testing::HasSubstr("#3366CC")) << pixel;
  EXPECT_TRUE(clicked);
  EXPECT_TRUE(keyed);
  ASSERT_TRUE(destroyed.has_value());
  EXPECT_FALSE(*destroyed) << destroyed->text();
}

}  // namespace
}  // namespace kd::shell
