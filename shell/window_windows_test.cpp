// window_windows_test.cpp - the Win32 driver: input translation tables, and a
// real window under the test display that draws, takes a click and closes.
#include <windows.h>
// After windows.h.
#include <d3d11.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <atomic>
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
#include "shell/d3d11_context_windows.h"
#include "shell/live_window_test.h"
#include "shell/new_context.h"
#include "shell/window.h"
#include "shell/window_class_windows.h"
#include "shell/window_windows.h"
#include "ui/clickable.h"

namespace kd::shell {
namespace {

// Each row is looked up through convertKeyCode; a row with a null name demands no value at all,
// any other row demands that exact name, so the table pins both the named keys and the edges of
// the digit, letter and F1 to F12 ranges.
TEST(Win32Input, KeyNames) {
  struct Case {
    WPARAM code;
    const char* name;  // nullptr: no name
  } cases[] = {
      // Every named key.
      {VK_BACK, "⌫"},
      {VK_TAB, "Tab"},
      {VK_RETURN, "⏎"},
      {VK_SHIFT, "Shift"},
      {VK_CONTROL, "Ctrl"},
      {VK_MENU, "Alt"},
      {VK_ESCAPE, "⎋"},
      {VK_SPACE, "Space"},
      {VK_PRIOR, "⇞"},
      {VK_NEXT, "⇟"},
      {VK_END, "⇲"},
      {VK_HOME, "⇱"},
      {VK_LEFT, "←"},
      {VK_UP, "↑"},
      {VK_RIGHT, "→"},
      {VK_DOWN, "↓"},
      {VK_DELETE, "⌦"},
      {VK_LWIN, "Super"},
      {VK_RWIN, "Super"},
      {VK_OEM_1, ";"},
      {VK_OEM_PLUS, "+"},
      {VK_OEM_COMMA, ","},
      {VK_OEM_MINUS, "-"},
      {VK_OEM_PERIOD, "."},
      {VK_OEM_2, "/"},
      {VK_OEM_3, "`"},
      {VK_OEM_4, "["},
      {VK_OEM_5, "\\"},
      {VK_OEM_102, "\\"},
      {VK_OEM_6, "]"},
      {VK_OEM_7, "'"},
      // The ranges, and the codes just outside them.
      {'0' - 1, nullptr},
      {'0', "0"},
      {'5', "5"},
      {'9', "9"},
      {'9' + 1, nullptr},
      {'A' - 1, nullptr},
      {'A', "A"},
      {'M', "M"},
      {'Z', "Z"},
      {VK_F1 - 1, nullptr},
      {VK_F1, "F1"},
      {VK_F10, "F10"},
      {VK_F12, "F12"},
      {VK_F13, nullptr},
      // Unnamed keys between and beyond.
      {VK_INSERT, nullptr},
      {VK_CLEAR, nullptr},
      {VK_APPS, nullptr},
      {VK_OEM_8, nullptr},
      {'a', nullptr},
      {0, nullptr},
      {0xFF, nullptr},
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

// With a 4 x 4 border on a 950 x 650 window the last column is 949, so columns 946 to 949 form the
// right band: 946 gives HTRIGHT while 945, one column in, gives HTCAPTION when move is set and
// HTCLIENT when not. At (300, 0) the top band wins over the move area; maximised, the bands are
// gone, so (0, 0) is the move area and (949, 649) is plain client.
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

// uint16_t(-5) is 65531 in the low word; reading it back as -5 rather than 65531 shows the x half
// is taken as a signed 16-bit value.
TEST(Win32Input, CoordinatesAreSigned16Bit) {
  POINT p = coordsFromlParam(LPARAM(MAKELONG(uint16_t(-5), uint16_t(70))));
  EXPECT_EQ(p.x, -5);
  EXPECT_EQ(p.y, 70);
}

// Each POINTER_FLAG_*BUTTON maps to one ui button and a mix maps to their union; cancel, contact
// and down carry no button, so they alone give 0.
TEST(Win32Input, PointerAndMouseButtons) {
  struct Case {
    uint32_t pointerFlags;
    ui::Buttons want;
  } cases[] = {
      {POINTER_FLAG_FIRSTBUTTON, ui::ButtonPrimary},
      {POINTER_FLAG_SECONDBUTTON, ui::ButtonSecondary},
      {POINTER_FLAG_THIRDBUTTON, ui::ButtonTertiary},
      {POINTER_FLAG_FOURTHBUTTON, ui::ButtonFourth},
      {POINTER_FLAG_FIFTHBUTTON, ui::ButtonFifth},
      {POINTER_FLAG_FIRSTBUTTON | POINTER_FLAG_THIRDBUTTON | POINTER_FLAG_FIFTHBUTTON,
       ui::ButtonPrimary | ui::ButtonTertiary | ui::ButtonFifth},
      {POINTER_FLAG_CANCELED | POINTER_FLAG_INCONTACT | POINTER_FLAG_DOWN, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.pointerFlags);
    EXPECT_EQ(getPointerButtons(c.pointerFlags), c.want);
  }
  // MK_XBUTTON2 counts as the fifth button, and MK_SHIFT, a key rather than a button, adds
  // nothing.
  EXPECT_EQ(mouseButtons(MK_LBUTTON | MK_RBUTTON | MK_XBUTTON2 | MK_SHIFT),
            ui::ButtonPrimary | ui::ButtonSecondary | ui::ButtonFifth);
}

// Out-of-range change values (one past FIFTHBUTTON_UP, and -1) fall to Move like
// POINTER_CHANGE_NONE, and WM_POINTERCAPTURECHANGED gives Cancel whatever change it carries.
TEST(Win32Input, PointerKindFromTheButtonChangeAndTheCancelMarks) {
  using K = ui::PointerKind;
  struct Case {
    UINT msg;
    int change;  // the button change type, as the system numbers it
    uint32_t flags;
    K want;
  } cases[] = {
      {WM_POINTERDOWN, POINTER_CHANGE_FIRSTBUTTON_DOWN, POINTER_FLAG_FIRSTBUTTON, K::Press},
      {WM_POINTERUP, POINTER_CHANGE_FIRSTBUTTON_UP, 0, K::Release},
      {WM_POINTERDOWN, POINTER_CHANGE_SECONDBUTTON_DOWN, 0, K::Press},
      {WM_POINTERUP, POINTER_CHANGE_SECONDBUTTON_UP, 0, K::Release},
      {WM_POINTERDOWN, POINTER_CHANGE_THIRDBUTTON_DOWN, 0, K::Press},
      {WM_POINTERUP, POINTER_CHANGE_THIRDBUTTON_UP, 0, K::Release},
      {WM_POINTERDOWN, POINTER_CHANGE_FOURTHBUTTON_DOWN, 0, K::Press},
      {WM_POINTERUP, POINTER_CHANGE_FOURTHBUTTON_UP, 0, K::Release},
      {WM_POINTERDOWN, POINTER_CHANGE_FIFTHBUTTON_DOWN, 0, K::Press},
      {WM_POINTERUP, POINTER_CHANGE_FIFTHBUTTON_UP, 0, K::Release},
      // The kind follows the change, not the message: a second button going
      // down while the first is held comes as an update.
      {WM_POINTERUPDATE, POINTER_CHANGE_SECONDBUTTON_DOWN, 0, K::Press},
      {WM_POINTERUPDATE, POINTER_CHANGE_NONE, POINTER_FLAG_FIRSTBUTTON, K::Move},
      {WM_POINTERDOWN, POINTER_CHANGE_NONE, 0, K::Move},
      {WM_POINTERUPDATE, POINTER_CHANGE_FIFTHBUTTON_UP + 1, 0, K::Move},
      {WM_POINTERUPDATE, -1, 0, K::Move},
      // Cancelled, or the capture lost: cancel whatever changed.
      {WM_POINTERUP, POINTER_CHANGE_FIRSTBUTTON_UP, POINTER_FLAG_CANCELED, K::Cancel},
      {WM_POINTERUPDATE, POINTER_CHANGE_NONE, POINTER_FLAG_CANCELED | POINTER_FLAG_INCONTACT,
       K::Cancel},
      {WM_POINTERCAPTURECHANGED, POINTER_CHANGE_FIRSTBUTTON_DOWN, 0, K::Cancel},
      {WM_POINTERCAPTURECHANGED, POINTER_CHANGE_NONE, 0, K::Cancel},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.msg) + " " + std::to_string(c.change) + " " +
                 std::to_string(c.flags));
    // Zeroing POINTER_INFO leaves only the two fields set below to decide the kind.
    POINTER_INFO info{};
    // The cast lets the out-of-range numbers of the table reach pointerKind unchanged.
    info.ButtonChangeType = POINTER_BUTTON_CHANGE_TYPE(c.change);
    info.pointerFlags = c.flags;
    EXPECT_EQ(pointerKind(c.msg, info), c.want);
  }
}

// A window of the STATIC class has no DC of its own: each GetDC takes one
// from the system's cache, and a ReleaseDC of one not taken fails. That
// tells whether the owner gave its DC back.
class Win32WindowDC : public ::testing::Test {
 protected:
  // A fatal failure here stops the test before its body, so no body runs without a window.
  void SetUp() override {
    ASSERT_TRUE(testing::haveDisplay());
    // No WS_VISIBLE: the window is never shown, it only has to exist for GetDC and ReleaseDC.
    h = CreateWindowExW(0, L"STATIC", L"kd-dc-test", WS_OVERLAPPEDWINDOW, 0, 0, 120, 90, nullptr,
                        nullptr, GetModuleHandleW(nullptr), nullptr);
    ASSERT_NE(h, nullptr);
  }
  // A test that destroys the window itself sets h to null, so the window is not destroyed twice.
  void TearDown() override {
    if (h != nullptr) DestroyWindow(h);
  }
  // A probe that spends its answer: a true result has just given the DC back, so it can be asked
  // once per DC, and a false one means the owner had already released it.
  bool stillTaken(::HDC dc) { return ReleaseDC(h, dc) != 0; }

  ::HWND h = nullptr;
};

TEST_F(Win32WindowDC, GivesItsDCBackOnceWhenReleasedOrGone) {
  // The probe itself: a DC taken is given back once, and not again.
  ::HDC probe = GetDC(h);
  ASSERT_NE(probe, nullptr);
  ASSERT_TRUE(stillTaken(probe));
  // The same DC a second time fails, which is what lets a false answer below stand for "already
  // given back".
  ASSERT_FALSE(stillTaken(probe));

  ::HDC held = nullptr;
  {
    // The owner dies at the closing brace, so the check after the block reads what its destructor
    // did.
    windowDC dc = windowDC::Of(h);
    ASSERT_TRUE(dc);
    EXPECT_EQ(dc.Window(), h);
    held = dc.DC();
    ASSERT_NE(held, nullptr);
  }
  EXPECT_FALSE(stillTaken(held));

  windowDC dc = windowDC::Of(h);
  ASSERT_TRUE(dc);
  held = dc.DC();
  // A known code planted just before Release lets the check after it tell whether Release left the
  // thread's last error as it found it.
  SetLastError(ERROR_ACCESS_DENIED);
  dc.Release();
  EXPECT_EQ(GetLastError(), DWORD(ERROR_ACCESS_DENIED));  // the failed call's code survives
  // After Release the owner reads as empty on every accessor.
  EXPECT_FALSE(dc);
  EXPECT_EQ(dc.Window(), nullptr);
  EXPECT_EQ(dc.DC(), nullptr);
  EXPECT_FALSE(stillTaken(held));
  dc.Release();  // nothing left: no second ReleaseDC
}

TEST_F(Win32WindowDC, MovingHandsTheDCOverAndAssignmentGivesTheOldOneBack) {
  windowDC a = windowDC::Of(h);
  ASSERT_TRUE(a);
  ::HDC first = a.DC();
  // Moving leaves a empty, and b takes over the same DC and window.
  windowDC b(std::move(a));
  EXPECT_FALSE(a);
  EXPECT_EQ(a.Window(), nullptr);
  EXPECT_EQ(b.DC(), first);
  EXPECT_EQ(b.Window(), h);
  // Assigning to the moved-from owner must not release anything, since it holds nothing.
  a = windowDC();  // the moved-from owner has nothing to give back

  windowDC c = windowDC::Of(h);
  ASSERT_TRUE(c);
  ::HDC second = c.DC();
  // Move assignment releases c's own DC (second) before taking b's, which the probe of second then
  // confirms.
  c = std::move(b);
  EXPECT_EQ(c.DC(), first);
  EXPECT_FALSE(stillTaken(second));
  // Assigning an empty owner releases the DC that c took over from b.
  c = windowDC();
  EXPECT_FALSE(stillTaken(first));
}

TEST_F(Win32WindowDC, AFailedGetDCLeavesItEmptyWithTheSystemsCode) {
  ::HWND gone = h;
  // Destroying the window first makes the GetDC inside Of fail; h is cleared so TearDown does not
  // destroy it again.
  DestroyWindow(h);
  h = nullptr;
  // Clearing the code first means a nonzero code afterwards can only come from the failing call.
  SetLastError(0);
  windowDC dc = windowDC::Of(gone);
  EXPECT_FALSE(dc);
  EXPECT_EQ(dc.Window(), nullptr);
  EXPECT_NE(GetLastError(), 0u);
}

// A scripted backend: priority orders it among the others, and failure, when set, is the text of
// the error it returns.
struct fakeBackend {
  int priority;
  const char* failure;  // nullptr: succeeds
};

// A context whose every call succeeds and does nothing, so a backend that returns it counts as a
// working device.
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

// The second row lists d3d (priority 1) before egl (priority 2) although egl is pushed first, so
// the order comes from the priorities; in the third row the priority-1 failure does not stop the
// priority-2 success from giving a context.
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
  // The backend list is global, so it is saved here and put back after the loop.
  const std::vector<gpuAPI> saved = gpuAPIs();
  Window owner;
  callbacks cb(owner);
  // The fake backends ignore the nativeWindow they get, so a bare handle is enough here.
  window rec(cb, std::make_shared<base::WinHandle>());
  for (const Case& c : cases) {
    SCOPED_TRACE(c.want ? c.want : "context");
    gpuAPIs().clear();
    for (const fakeBackend& b : c.backends) {
      gpuAPIs().push_back(
          {b.priority, [b](nativeWindow&) -> base::Result<std::unique_ptr<context>> {
             if (b.failure != nullptr) return base::Error::Fail(b.failure);
             // The explicit unique_ptr<context> gives both returns the same type for the Result.
             return std::unique_ptr<context>(std::make_unique<nullContext>());
           }});
    }
    auto got = rec.NewContext();
    if (c.want == nullptr) {
      // The message after << is only built when the expectation fails, so error() is read only on
      // a failed result.
      EXPECT_TRUE(got.ok()) << got.error().text();
    } else {
      ASSERT_FALSE(got.ok());
      EXPECT_EQ(got.error().text(), c.want);
    }
  }
  gpuAPIs() = saved;
}

// Stand-ins for the setup calls: one that succeeds, one that fails with `code`.
BOOL WINAPI touchRegistered(HWND, ULONG) { return TRUE; }
// Sets the thread's last error to code and returns FALSE, the shape of a failing Win32 call, so
// the error text init builds from that code can be predicted with systemErrorText.
template <DWORD code>
BOOL WINAPI touchFails(HWND, ULONG) {
  SetLastError(code);
  return FALSE;
}
BOOL WINAPI pointerEnabled(BOOL) { return TRUE; }
template <DWORD code>
BOOL WINAPI pointerFails(BOOL) {
  SetLastError(code);
  return FALSE;
}

// The windows of the driver's class that the calling thread owns.
int driverWindowsOfThisThread() {
  // The enumerated windows are counted through the LPARAM, which carries a pointer to count; the
  // callback returns TRUE so enumeration goes on over every window of the thread.
  int count = 0;
  EnumThreadWindows(
      GetCurrentThreadId(),
      [](HWND h, LPARAM found) {
        // Windows are told apart by class atom, so only those of the driver's registered class are
        // counted.
        if (GetClassLongPtrW(h, GCW_ATOM) == windowClass().atom) ++*reinterpret_cast<int*>(found);
        return TRUE;
      },
      reinterpret_cast<LPARAM>(&count));
  return count;
}

// A call after CreateWindowEx that fails leaves no window behind; the
// failure Wine gives (not implemented) is none, but selects the mouse messages.
TEST(Win32Window, AFailedSetupCallDestroysTheWindow) {
  ASSERT_TRUE(testing::haveDisplay());
  Startup();
  // A call failing with ERROR_CALL_NOT_IMPLEMENTED is not reported: in the third row the touch
  // call's one passes and the pointer call's own failure is the error, and in the fourth neither
  // is.
  struct Case {
    const char* name;
    windowSetupCalls calls;
    std::string want;  // "": the window is made
  } cases[] = {
      {"touch fails",
       {touchFails<ERROR_ACCESS_DENIED>, pointerEnabled},
       "RegisterTouchWindow failed: " + systemErrorText(ERROR_ACCESS_DENIED)},
      {"pointer fails",
       {touchRegistered, pointerFails<ERROR_INVALID_PARAMETER>},
       "EnableMouseInPointer failed: " + systemErrorText(ERROR_INVALID_PARAMETER)},
      {"pointer fails after Wine's touch",
       {touchFails<ERROR_CALL_NOT_IMPLEMENTED>, pointerFails<ERROR_ACCESS_DENIED>},
       "EnableMouseInPointer failed: " + systemErrorText(ERROR_ACCESS_DENIED)},
      {"Wine's",
       {touchFails<ERROR_CALL_NOT_IMPLEMENTED>, pointerFails<ERROR_CALL_NOT_IMPLEMENTED>},
       ""},
      {"both succeed", {touchRegistered, pointerEnabled}, ""},
  };
  Window owner;
  callbacks cb(owner);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    window rec(cb, std::make_shared<base::WinHandle>());
    // init runs the injected calls in place of the real setup calls; an empty text is success.
    base::Error err = rec.init(c.calls);
    EXPECT_EQ(err.text(), c.want);
    if (c.want.empty()) {
      ASSERT_FALSE(err);
      // On success exactly one window of the class exists, which the test destroys itself, so the
      // count below is zero in every row only if a failed init destroyed its window.
      EXPECT_EQ(driverWindowsOfThisThread(), 1);
      DestroyWindow(rec.Handle().hwnd);
    }
    EXPECT_EQ(driverWindowsOfThisThread(), 0);
  }
}

// A plain window of our own whose client size the Direct3D 11 context reads.
class plainWindow final : public nativeWindow {
 public:
  // Shown and 240 x 180, with the STATIC class so no window procedure of the driver is involved.
  plainWindow() {
    h = CreateWindowExW(0, L"STATIC", L"kd-d3d11-test", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 240,
                        180, nullptr, nullptr, GetModuleHandleW(nullptr), nullptr);
  }
  ~plainWindow() override {
    if (h != nullptr) DestroyWindow(h);
  }
  // The client size is read on every call, so a context asking after SetWindowPos sees the new
  // size.
  handle Handle() const override {
    RECT r{};
    GetClientRect(h, &r);
    return {h, {int(r.right - r.left), int(r.bottom - r.top)}};
  }
  HDC DC() const override { return nullptr; }
  HWND h = nullptr;
};

// Null when the target cannot be had; std::get throws if the target is not a Direct3D 11 one.
ID3D11RenderTargetView* viewOf(context& c) {
  auto rt = c.RenderTarget();
  if (!rt.ok()) return nullptr;
  return std::get<ui::Direct3D11RenderTarget>(*rt).View;
}

// Marks a view, so that a later look tells the same view from a new one at
// the same address: a view of the back buffer may not be held across a resize.
constexpr GUID kViewTag = {
    0x6b64a1c3, 0x52e1, 0x4c0e, {0x9a, 0x31, 0x0d, 0x3e, 0x11, 0x7f, 0x5a, 0x42}};

// Stores the int 1 under kViewTag as private data on the view itself.
void tag(ID3D11RenderTargetView* view) {
  const int mark = 1;
  view->SetPrivateData(kViewTag, sizeof(mark), &mark);
}

// A view never tagged has no data under kViewTag, so GetPrivateData fails and the result is false
// even at the address of an older, tagged view.
bool tagged(ID3D11RenderTargetView* view) {
  int mark = 0;
  UINT size = sizeof(mark);
  return SUCCEEDED(view->GetPrivateData(kViewTag, &size, &mark)) && mark == 1;
}

// GetResource adds a reference, given back once the texture size has been read.
ui::ImagePoint bufferSize(ID3D11RenderTargetView* view) {
  ID3D11Resource* res = nullptr;
  view->GetResource(&res);
  D3D11_TEXTURE2D_DESC desc{};
  static_cast<ID3D11Texture2D*>(res)->GetDesc(&desc);
  res->Release();
  return {int(desc.Width), int(desc.Height)};
}

// Every way a context ends lets go of everything it held: with our own
// reference on the device kept, releasing that is then its last.
TEST(Win32GPU, Direct3D11ContextFollowsTheClientSizeAndReleasesEverything) {
  // Without a display the test returns and passes, unlike the window DC tests, which assert.
  if (!testing::haveDisplay()) return;
  plainWindow win;
  ASSERT_NE(win.h, nullptr);
  enum class end { releaseUnused, releaseUsed, destroyUsed };
  // The three endings: released before any Refresh, released after use, and destroyed after use.
  for (end how : {end::releaseUnused, end::releaseUsed, end::destroyUsed}) {
    SCOPED_TRACE(int(how));
    // The previous round grew the window to 300 x 220, so each round first puts it back to 240 x
    // 180.
    SetWindowPos(win.h, nullptr, 0, 0, 240, 180, SWP_NOMOVE | SWP_NOZORDER);
    auto made = newD3D11Context(win);
    ASSERT_TRUE(made.ok()) << made.error().text();
    std::unique_ptr<context> c = std::move(*made);
    ID3D11Device* dev = std::get<ui::Direct3D11>(c->API()).Device;
    ASSERT_NE(dev, nullptr);
    // The test's own reference keeps the device alive past the context, so the final Release
    // returning 0 proves the context held no reference of its own.
    dev->AddRef();
    EXPECT_EQ(viewOf(*c), nullptr);  // none before the first Refresh

    if (how != end::releaseUnused) {
      ASSERT_FALSE(c->Refresh());
      ID3D11RenderTargetView* first = viewOf(*c);
      ASSERT_NE(first, nullptr);
      EXPECT_EQ(bufferSize(first), win.Handle().size);
      // Tagging the first view and refreshing at the same size shows Refresh keeps the view when
      // the size is unchanged.
      tag(first);
      ASSERT_FALSE(c->Refresh());
      ASSERT_NE(viewOf(*c), nullptr);
      EXPECT_TRUE(tagged(viewOf(*c)));  // same size: nothing made
      EXPECT_FALSE(c->Lock());
      EXPECT_FALSE(c->Present());
      c->Unlock();

      // A bigger window gives a bigger client area, so the next Refresh must make a new, untagged
      // view whose buffer matches the new client size.
      SetWindowPos(win.h, nullptr, 0, 0, 300, 220, SWP_NOMOVE | SWP_NOZORDER);
      ASSERT_FALSE(c->Refresh());
      ID3D11RenderTargetView* grown = viewOf(*c);
      ASSERT_NE(grown, nullptr);
      EXPECT_FALSE(tagged(grown));
      EXPECT_EQ(bufferSize(grown), win.Handle().size);
      EXPECT_FALSE(c->Lock());
      EXPECT_FALSE(c->Present());
      c->Unlock();
    }

    if (how == end::destroyUsed) {
      // Destroying the context must drop its references without an explicit Release.
      c.reset();
    } else {
      // After Release the object still exists, but reports no device and no view.
      c->Release();
      EXPECT_EQ(std::get<ui::Direct3D11>(c->API()).Device, nullptr);
      EXPECT_EQ(viewOf(*c), nullptr);
    }
    // Release returns the count left, so 0 means the test held the last reference.
    EXPECT_EQ(dev->Release(), 0u);
  }
}

using testing::host;
using testing::liveWindow;

// In the pixel checks these read back as "#3366CC" and "#CC3311".
constexpr ui::Color kFill{0x33, 0x66, 0xCC, 0xFF};
constexpr ui::Color kCorner{0xCC, 0x33, 0x11, 0xFF};

// Fills the window, marks its bottom-right 10 x 10 pixels and records every
// pointer event and named key that reaches the handler.
struct recorder {
  struct pointer {
    ui::PointerKind kind;
    ui::Point scroll;
    ui::Buttons buttons;
  };
  // Only the addresses of these two ints matter: each tags the events meant for one input area.
  int handler = 0, scroller = 0;
  std::vector<pointer> pointers;
  std::vector<ui::Point> scrolls;
  std::vector<std::string> keys;  // name, then "+" for a press or "-" for a release
  std::vector<bool> focus;        // Focused of each ConfigEvent
  std::vector<DndEvent> drops;
  std::vector<ui::ImagePoint> frameSizes;
  // The number of layout calls, which is how the tests tell that a frame was drawn.
  int frames = 0;

  // Events are drained by tag and keys by name in a fixed order, so keys ends up grouped by name,
  // not by the order the keys arrived.
  void layout(ui::LayoutContext& ctx) {
    ++frames;
    frameSizes.push_back(ctx.Constraints.Max);
    while (auto e = ctx.Source.Event(&handler)) {
      if (auto* p = std::get_if<ui::PointerEvent>(&*e)) {
        pointers.push_back({p->Kind, p->Scroll, p->Buttons});
      }
    }
    while (auto e = ctx.Source.Event(&scroller)) {
      auto* p = std::get_if<ui::PointerEvent>(&*e);
      if (p != nullptr && p->Kind == ui::PointerKind::Scroll) scrolls.push_back(p->Scroll);
    }
    for (const char* name : {"A", ";", "+", "'", "\\", "F10", "Tab"}) {
      // Each name's queue is drained fully before the next name is asked for.
      while (auto k = ctx.Source.Key(ui::KeyFilter{name, 0, 0xFF})) {
        keys.push_back(name + std::string(k->State == ui::KeyState::Press ? "+" : "-"));
      }
    }
    ui::OpList& ops = *ctx.Ops;
    const ui::ImagePoint size = ctx.Constraints.Max;
    ops.SetColor(kFill);
    ops.Paint();
    // Both inputs are added before any clip is pushed, so they cover the whole window.
    ops.AddInput(&handler, ui::InputPointer);
    ops.AddInput(&scroller, ui::InputScroll);
    {
      // The top 40 rows are the move area, which is why the hit test gives HTCAPTION at row 39 and
      // HTCLIENT at row 120.
      ui::StackGuard bar = ops.PushClipRect({{0, 0}, {size.X, 40}});
      ops.AddAction(MoveAction);
    }
    {
      // The pointer cursor asked for over 100..200 is what the WM_SETCURSOR check at (150, 150)
      // reads back as IDC_HAND.
      ui::StackGuard area = ops.PushClipRect({{100, 100}, {200, 200}});
      ops.AddCursor(ui::Cursor::Pointer);
    }
    // At 320 x 240 the corner clip runs from (310, 230) to (320, 240), so the pixel read at (315,
    // 235) lies inside it.
    ui::StackGuard corner = ops.PushClipRect({size - ui::ImagePoint{10, 10}, size});
    ops.SetColor(kCorner);
    ops.Paint();
  }

  void event(const WindowEvent& e) {
    if (auto* c = std::get_if<ConfigEvent>(&e)) focus.push_back(c->config.Focused);
    if (auto* d = std::get_if<DndEvent>(&e)) drops.push_back(*d);
  }
};

// Set by the hook on the window's thread and read by the script, hence atomic.
std::atomic<bool> sawKeyMenu{false};

// The low four bits of a WM_SYSCOMMAND wParam are used by the system, so they are masked off
// before the compare with SC_KEYMENU; every message is passed on to the next hook.
LRESULT CALLBACK watchKeyMenu(int code, WPARAM wParam, LPARAM lParam) {
  const auto* msg = reinterpret_cast<const CWPSTRUCT*>(lParam);
  if (code == HC_ACTION && msg->message == WM_SYSCOMMAND && (msg->wParam & 0xFFF0) == SC_KEYMENU) {
    sawKeyMenu = true;
  }
  return CallNextHookEx(nullptr, code, wParam, lParam);
}

// Wheel and hit-test messages carry screen coordinates, so client points are turned into screen
// points first; each half is cut to 16 bits, the width coordsFromlParam reads back as signed.
LPARAM screenPoint(::HWND h, int x, int y) {
  POINT p{x, y};
  ClientToScreen(h, &p);
  return MAKELPARAM(uint16_t(p.x), uint16_t(p.y));
}

// The colour of a screen pixel, as ImageMagick prints it.
std::string pixelAt(const std::string& title, int x, int y) {
  // Finds the first visible window of that title, reads its position into X and Y, crops one pixel
  // of the root window at that offset and keeps the last line, the pixel; the title goes into the
  // shell unquoted, so it must be a single word.
  return host("id=$(xdotool search --onlyvisible --name " + title +
              " | head -1); eval $(xdotool getwindowgeometry --shell $id);"
              " import -window root -crop 1x1+$((X+" +
              std::to_string(x) + "))+$((Y+" + std::to_string(y) + ")) -depth 8 txt:- | tail -1");
}

TEST(Win32Window, PostedMessagesAgainstARealWindow) {
  if (!testing::haveDisplay()) return;
  recorder rec;
  liveWindow live;
  // Equal minimum, maximum and start sizes make a fixed-size window.
  live.options = {Title("kd-msg-test"), Size(320, 240), MinSize(320, 240), MaxSize(320, 240),
                  Decorated(false)};
  live.layout = [&](ui::LayoutContext& ctx) { rec.layout(ctx); };
  live.onEvent = [&](const WindowEvent& e) { rec.event(e); };
  std::vector<std::string> failures;
  // Failures are collected during the script and reported after Run returns on the test thread.
  auto expect = [&](bool ok, const std::string& what) {
    if (!ok) failures.push_back(what);
  };
  // Runs f once as the predicate of WaitUntil with no wait: the comma makes the predicate true so
  // WaitUntil returns at once, and r carries f's own answer out.
  auto locked = [&](auto f) {
    bool r = false;
    live.WaitUntil([&] { return r = f(), true; }, std::chrono::milliseconds(0));
    return r;
  };
  live.script = [&](::HWND h) {
    // A fixed-size window has no sizing frame and no maximise box, and its
    // tracking sizes are its size.
    LONG_PTR style = GetWindowLongPtrW(h, GWL_STYLE);
    expect((style & (WS_THICKFRAME | WS_MAXIMIZEBOX)) == 0, "sizing frame or maximise box kept");
    MINMAXINFO mm{};
    // Values the window must overwrite, so an unhandled message would fail both size checks.
    mm.ptMinTrackSize = {1, 1};
    mm.ptMaxTrackSize = {9999, 9999};
    expect(SendMessageW(h, WM_GETMINMAXINFO, 0, LPARAM(&mm)) == 0, "WM_GETMINMAXINFO result");
    expect(mm.ptMinTrackSize.x == 320 && mm.ptMinTrackSize.y == 240, "minimum tracking size");
    expect(mm.ptMaxTrackSize.x == 320 && mm.ptMaxTrackSize.y == 240, "maximum tracking size");

    // The hit test: resize borders first, then the move area, else client.
    const int bx = GetSystemMetrics(SM_CXSIZEFRAME), by = GetSystemMetrics(SM_CYSIZEFRAME);
    struct hit {
      int x, y;
      LRESULT want;
    } hits[] = {{0, 0, HTTOPLEFT},        {160, by, HTTOP},          {160, by + 1, HTCAPTION},
                {160, 39, HTCAPTION},     {160, 120, HTCLIENT},      {319, 120, HTRIGHT},
                {320 - bx, 120, HTRIGHT}, {319 - bx, 120, HTCLIENT}, {160, 239, HTBOTTOM},
                {319, 239, HTBOTTOMRIGHT}};
    for (const hit& c : hits) {
      LRESULT got = SendMessageW(h, WM_NCHITTEST, 0, screenPoint(h, c.x, c.y));
      expect(got == c.want, "hit test at " + std::to_string(c.x) + "," + std::to_string(c.y) +
                                " gave " + std::to_string(got));
    }
    expect(SendMessageW(h, WM_ERASEBKGND, 0, 0) == 1, "WM_ERASEBKGND");
    RECT before{}, after{};
    GetWindowRect(h, &before);
    // The suggested rectangle is the window's current one, so the window must stay where it is
    // while the handler returns 1.
    expect(SendMessageW(h, WM_DPICHANGED, MAKEWPARAM(144, 144), LPARAM(&before)) == 1,
           "WM_DPICHANGED result");
    GetWindowRect(h, &after);
    expect(EqualRect(&before, &after) != FALSE, "WM_DPICHANGED moved the window");
    expect(SendMessageW(h, WM_UNICHAR, UNICODE_NOCHAR, 0) == 1, "WM_UNICHAR probe");
    // The dwData the driver takes as a launch URL is answered with 1, any other value such as 7
    // with 0.
    COPYDATASTRUCT url{0xFFFFFF00, 0, nullptr};
    expect(SendMessageW(h, WM_COPYDATA, 0, LPARAM(&url)) == 1, "WM_COPYDATA launch URL");
    COPYDATASTRUCT other{7, 0, nullptr};
    expect(SendMessageW(h, WM_COPYDATA, 0, LPARAM(&other)) == 0, "WM_COPYDATA other data");

    // WM_PAINT draws a frame; the window is quiet before.
    int quiet = -1;
    for (int i = 0; i < 20; ++i) {
      int before = 0;
      locked([&] { return before = rec.frames, true; });
      Sleep(300);
      if (locked([&] { return rec.frames == before; })) {
        quiet = before;
        break;
      }
    }
    expect(quiet >= 0, "frames while nothing happens");
    // Invalidating the whole client area brings WM_PAINT, and a count above quiet proves the paint
    // drew a frame.
    InvalidateRect(h, nullptr, FALSE);
    expect(live.WaitUntil([&] { return rec.frames > quiet; }, std::chrono::seconds(3)),
           "WM_PAINT drew no frame");

    // Press before release, wheels by their signs, a cancel, named keys.
    PostMessageW(h, WM_MOUSEMOVE, 0, MAKELPARAM(150, 150));
    PostMessageW(h, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(50, 100));
    PostMessageW(h, WM_LBUTTONUP, 0, MAKELPARAM(50, 100));
    // Posted messages are handled in order; the wheel delta is in the high word of wParam, so +120
    // and -120 are one notch each way.
    PostMessageW(h, WM_MOUSEWHEEL, MAKEWPARAM(0, 120), screenPoint(h, 50, 100));
    PostMessageW(h, WM_MOUSEHWHEEL, MAKEWPARAM(0, 120), screenPoint(h, 50, 100));
    PostMessageW(h, WM_MOUSEWHEEL, MAKEWPARAM(0, uint16_t(-120)), screenPoint(h, 50, 100));
    PostMessageW(h, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(50, 100));
    PostMessageW(h, WM_CANCELMODE, 0, 0);
    // VK_INSERT has no name, so it adds no key event: the eight expected come from A down and up,
    // four named keys and F10 down and up.
    for (WPARAM vk : {WPARAM('A'), WPARAM(VK_OEM_1), WPARAM(VK_OEM_PLUS), WPARAM(VK_OEM_7),
                      WPARAM(VK_OEM_102), WPARAM(VK_INSERT)}) {
      PostMessageW(h, WM_KEYDOWN, vk, 1);
    }
    // 0xC0000001 sets bits 30 and 31, a key that was down and is now released.
    PostMessageW(h, WM_KEYUP, 'A', 0xC0000001);
    // F10 never reaches the default handling, which would open the window
    // menu: a hook on the window thread sees every message sent to it.
    sawKeyMenu = false;
    // The hook is placed on the window's thread, the only thread whose sent messages it sees.
    HHOOK hook = SetWindowsHookExW(WH_CALLWNDPROC, watchKeyMenu, nullptr,
                                   GetWindowThreadProcessId(h, nullptr));
    // Preset to 1, so the check below passes only if the handler itself returned 0.
    DWORD_PTR down = 1, up = 1;
    // The two-second timeout keeps a stuck handler from hanging the script.
    SendMessageTimeoutW(h, WM_SYSKEYDOWN, VK_F10, 1, SMTO_NORMAL, 2000, &down);
    SendMessageTimeoutW(h, WM_SYSKEYUP, VK_F10, 0xC0000001, SMTO_NORMAL, 2000, &up);
    if (hook != nullptr) UnhookWindowsHookEx(hook);
    if (sawKeyMenu) PostMessageW(h, WM_KEYDOWN, VK_ESCAPE, 1);  // out of the menu again
    expect(hook != nullptr, "no hook on the window thread");
    expect(down == 0 && up == 0, "F10 results");
    expect(!sawKeyMenu, "F10 reached the default handling");
    expect(live.WaitUntil([&] { return rec.keys.size() >= 8; }),
           "key events: " + ::testing::PrintToString(rec.keys));
    expect(live.WaitUntil([&] {
      int kinds = 0;
      for (auto& p : rec.pointers) kinds += p.kind != ui::PointerKind::Move;
      return kinds >= 4 && rec.scrolls.size() >= 3;
    }),
           "pointer events");

    // The cursor over the client area is the one the router asked for.
    int moves = 0;
    // The pointer count is taken first so the wait below knows when the move to (150, 150), inside
    // the cursor area, has been routed.
    locked([&] { return moves = int(rec.pointers.size()), true; });
    PostMessageW(h, WM_MOUSEMOVE, 0, MAKELPARAM(150, 150));
    live.WaitUntil([&] { return int(rec.pointers.size()) > moves; });
    HCURSOR shown = nullptr;
    LRESULT setCursor = 0;
    // Sent and read on the window's thread, so GetCursor returns the cursor that handler just set.
    live.OnWindowThread([&] {
      setCursor = SendMessageW(h, WM_SETCURSOR, WPARAM(h), MAKELPARAM(HTCLIENT, WM_MOUSEMOVE));
      shown = GetCursor();
    });
    expect(setCursor == 1, "WM_SETCURSOR over the client area");
    expect(shown == LoadCursorW(nullptr, IDC_HAND), "client area cursor");

    // Focus is tracked.
    PostMessageW(h, WM_KILLFOCUS, 0, 0);
    expect(live.WaitUntil([&] { return !rec.focus.empty() && !rec.focus.back(); }),
           "focus loss not reported");
    PostMessageW(h, WM_SETFOCUS, 0, 0);
    expect(live.WaitUntil([&] { return !rec.focus.empty() && rec.focus.back(); }),
           "focus gain not reported");

    // A drop block handed over as the shell does; one without names is no event.
    PostMessageW(h, WM_DROPFILES, WPARAM(testing::dropBlock({})), 0);
    PostMessageW(h, WM_DROPFILES, WPARAM(testing::dropBlock({L"C:\\x.h264", L"C:\\y.avi"})), 0);
    expect(live.WaitUntil([&] { return !rec.drops.empty(); }), "posted drop");
  };
  base::Error err = live.Run();
  EXPECT_FALSE(err) << err.text();
  for (const std::string& f : failures) ADD_FAILURE() << f;

  using K = ui::PointerKind;
  std::vector<recorder::pointer> got;
  for (const recorder::pointer& p : rec.pointers) {
    if (p.kind != K::Move) got.push_back(p);
  }
  // Press and release from the first click, then the second press and the cancel from
  // WM_CANCELMODE.
  ASSERT_EQ(got.size(), 4u);
  EXPECT_EQ(got[0].kind, K::Press);
  EXPECT_EQ(got[0].buttons, ui::ButtonPrimary);
  EXPECT_EQ(got[1].kind, K::Release);
  EXPECT_EQ(got[2].kind, K::Press);
  EXPECT_EQ(got[3].kind, K::Cancel);
  // A notch towards the user scrolls the other way: the delta is signed.
  EXPECT_EQ(rec.scrolls, (std::vector<ui::Point>{{0, -120}, {120, 0}, {0, 120}}));
  // In the order of the recorder's filters, each key's events in order.
  EXPECT_EQ(rec.keys,
            (std::vector<std::string>{"A+", "A-", ";+", "++", "'+", "\\+", "F10+", "F10-"}));
  ASSERT_EQ(rec.drops.size(), 1u);
  // The wide paths come through as UTF-8 strings.
  EXPECT_EQ(rec.drops[0].Files, (std::vector<std::string>{"C:\\x.h264", "C:\\y.avi"}));
}

// The window holding the capture of h's thread; null when none does.
::HWND captureOf(::HWND h) {
  // GetGUIThreadInfo needs cbSize set; a failed call is treated as no capture.
  GUITHREADINFO info{};
  info.cbSize = sizeof(info);
  if (!GetGUIThreadInfo(GetWindowThreadProcessId(h, nullptr), &info)) return nullptr;
  return info.hwndCapture;
}

// Wine sends no pointer messages and has no pointer data, so of the pointer
// messages only what needs no data shows here: the capture and its loss.
TEST(Win32Window, PressesTakeTheCaptureAndItsLossCancels) {
  if (!testing::haveDisplay()) return;
  recorder rec;
  liveWindow live;
  live.options = {Title("kd-capture-test"), Size(320, 240), Decorated(false)};
  live.layout = [&](ui::LayoutContext& ctx) { rec.layout(ctx); };
  std::vector<::HWND> captures;
  auto kinds = [&] {
    int n = 0;
    for (auto& p : rec.pointers) n += p.kind != ui::PointerKind::Move;
    return n;
  };
  live.script = [&](::HWND h) {
    // Pointer id 1 in the low word of wParam.
    const WPARAM pointer1 = MAKEWPARAM(1, 0);
    // Pointer and wheel messages take screen coordinates, mouse button messages client ones.
    const LPARAM at = screenPoint(h, 50, 60), client = MAKELPARAM(50, 60);
    // A key after the messages tells that they have been handled.
    size_t keys = 0;
    // Posted messages are handled in order, so once the key posted after them is recorded the
    // earlier ones are done; the capture is sampled at that point.
    auto handled = [&] {
      PostMessageW(h, WM_KEYDOWN, 'A', 1);
      live.WaitUntil([&] { return rec.keys.size() > keys; });
      keys = rec.keys.size();
      captures.push_back(captureOf(h));
    };
    // The expected kinds hold no event from this pointer down and up, yet captures[0] and
    // captures[1] show the down took the capture and the up let it go.
    PostMessageW(h, WM_POINTERDOWN, pointer1, at);
    handled();
    PostMessageW(h, WM_POINTERUP, pointer1, at);
    handled();
    // A held press, then the pointer's capture taken away.
    PostMessageW(h, WM_LBUTTONDOWN, MK_LBUTTON, client);
    PostMessageW(h, WM_POINTERCAPTURECHANGED, pointer1, 0);
    // The press, then the Cancel from the lost pointer capture.
    live.WaitUntil([&] { return kinds() >= 2; });
    // The mouse's capture taken away by a release not its own, once no
    // frame is out: what a frame's answer finds untaken is dropped.
    PostMessageW(h, WM_LBUTTONDOWN, MK_LBUTTON, client);
    handled();
    // Waits until the frame count stops changing across 300 ms, at most 20 times, so no frame is
    // out when the capture is taken away.
    for (int i = 0, frames = -1; i < 20; ++i) {
      int now = 0;
      live.WaitUntil([&] { return now = rec.frames, true; }, std::chrono::milliseconds(0));
      if (now == frames) break;
      frames = now;
      Sleep(300);
    }
    // Capture belongs to the window's thread, so it is released there; the loss yields the fourth
    // kind, a Cancel.
    live.OnWindowThread([] { ReleaseCapture(); });
    live.WaitUntil([&] { return kinds() >= 4; });
    // Its own release is no loss.
    PostMessageW(h, WM_LBUTTONDOWN, MK_LBUTTON, client);
    PostMessageW(h, WM_LBUTTONUP, 0, client);
    handled();
    live.WaitUntil([&] { return kinds() >= 6; });
    Sleep(300);  // and nothing more arrives
  };
  base::Error err = live.Run();
  EXPECT_FALSE(err) << err.text();
  ASSERT_EQ(captures.size(), 4u);
  EXPECT_NE(captures[0], nullptr);  // pointer down
  EXPECT_EQ(captures[1], nullptr);  // pointer up
  EXPECT_NE(captures[2], nullptr);  // mouse down
  EXPECT_EQ(captures[3], nullptr);  // mouse up
  using K = ui::PointerKind;
  std::vector<K> got;
  for (const recorder::pointer& p : rec.pointers) {
    if (p.kind != K::Move) got.push_back(p.kind);
  }
  EXPECT_EQ(got, (std::vector<K>{K::Press, K::Cancel, K::Press, K::Cancel, K::Press, K::Release}));
}

// Maximised, the undecorated window's client area is the monitor's work
// area; the style then tells maximised from full screen.
TEST(Win32Window, MaximisedClientAreaAndModeFollowTheStyle) {
  if (!testing::haveDisplay()) return;
  struct seen {
    WindowMode mode;
    ui::ImagePoint size;
  };
  std::vector<seen> configs;
  liveWindow live;
  live.options = {Title("kd-max-test"), Size(320, 240), Decorated(false)};
  live.onEvent = [&](const WindowEvent& e) {
    if (auto* c = std::get_if<ConfigEvent>(&e)) configs.push_back({c->config.Mode, c->config.Size});
  };
  ui::ImagePoint work;
  bool maximised = false, fullscreen = false;
  live.script = [&](::HWND h) {
    MONITORINFO mi{};
    mi.cbSize = sizeof(mi);
    // The work area of the monitor the window is on is what a maximised client area must equal.
    GetMonitorInfoW(MonitorFromWindow(h, MONITOR_DEFAULTTOPRIMARY), &mi);
    work = {int(mi.rcWork.right - mi.rcWork.left), int(mi.rcWork.bottom - mi.rcWork.top)};
    live.OnWindowThread([&] { ShowWindow(h, SW_MAXIMIZE); });
    maximised = live.WaitUntil(
        [&] { return !configs.empty() && configs.back().mode == WindowMode::Maximized; });
    live.OnWindowThread([&] {
      LONG_PTR style = GetWindowLongPtrW(h, GWL_STYLE);
      // Clearing the overlapped-window bits while maximised must turn the reported mode to
      // Fullscreen.
      SetWindowLongPtrW(h, GWL_STYLE, style & ~LONG_PTR(WS_OVERLAPPEDWINDOW));
    });
    fullscreen = live.WaitUntil(
        [&] { return !configs.empty() && configs.back().mode == WindowMode::Fullscreen; });
  };
  base::Error err = live.Run();
  EXPECT_FALSE(err) << err.text();
  ASSERT_TRUE(maximised);
  EXPECT_TRUE(fullscreen);
  // Only the maximised configs are held to the work area size.
  for (const seen& c : configs) {
    if (c.mode == WindowMode::Maximized) {
      EXPECT_EQ(c.size, work);
    }
  }
}

TEST(Win32Window, ShiftTurnsTheWheelHorizontal) {
  if (!testing::haveDisplay()) return;
  recorder rec;
  liveWindow live;
  live.options = {Title("kd-wheel-test"), Size(320, 240), Decorated(false)};
  live.layout = [&](ui::LayoutContext& ctx) { rec.layout(ctx); };
  // Waits up to ten seconds for the window, then turns the wheel plainly, with Shift, and with
  // Ctrl and Shift; the expected scrolls show Shift alone makes the turn horizontal and Ctrl with
  // Shift leaves it vertical.
  live.script = [&](::HWND) {
    // Real key state: the modifiers are read from the keyboard, not the message.
    host(
        "for i in $(seq 100); do id=$(xdotool search --onlyvisible --name kd-wheel-test | "
        "head -1); [ ${#id} -gt 0 ] && break; sleep 0.1; done;"
        " xdotool mousemove --window $id 160 120 sleep 0.2 click 4 sleep 0.2"
        " keydown shift click 4 keyup shift sleep 0.2"
        " keydown ctrl keydown shift click 4 keyup shift keyup ctrl");
    live.WaitUntil([&] { return rec.scrolls.size() >= 3; });
  };
  base::Error err = live.Run();
  EXPECT_FALSE(err) << err.text();
  EXPECT_EQ(rec.scrolls, (std::vector<ui::Point>{{0, -120}, {-120, 0}, {0, -120}}));
}

TEST(Win32Window, DrawsTakesAClickAndFollowsAResize) {
  if (!testing::haveDisplay()) return;
  recorder rec;
  liveWindow live;
  live.options = {Title("kd-w32-test"), Size(320, 240), Decorated(false)};
  live.layout = [&](ui::LayoutContext& ctx) { rec.layout(ctx); };
  std::string fill, corner, grownCorner, click;
  live.script = [&](::HWND h) {
    host(
        "for i in $(seq 100); do xdotool search --onlyvisible --name kd-w32-test && break; "
        "sleep 0.1; done");
    // Gives the window time to draw before the pixels are read.
    Sleep(300);
    fill = pixelAt("kd-w32-test", 20, 60);
    corner = pixelAt("kd-w32-test", 315, 235);
    // Ctrl+A reaches the recorder's "A" filter, so the key list cannot stay empty.
    click = host(
        "id=$(xdotool search --onlyvisible --name kd-w32-test | head -1);"
        " xdotool mousemove --window $id 160 120 click 1 key ctrl+a");
    live.WaitUntil([&] {
      int presses = 0;
      for (auto& p : rec.pointers) presses += p.kind == ui::PointerKind::Press;
      return presses > 0 && !rec.keys.empty();
    });
    // A bigger client area gets frames of its size drawn to its edges.
    SetWindowPos(h, nullptr, 0, 0, 400, 300, SWP_NOMOVE | SWP_NOZORDER);
    live.WaitUntil([&] { return rec.frameSizes.back() == ui::ImagePoint{400, 300}; });
    Sleep(300);
    // At 400 x 300 the corner runs from (390, 290) to (400, 300), so (395, 295) must now hold the
    // corner colour.
    grownCorner = pixelAt("kd-w32-test", 395, 295);
  };
  base::Error err = live.Run();
  EXPECT_FALSE(err) << err.text();
  EXPECT_THAT(fill, ::testing::HasSubstr("#3366CC")) << fill;
  EXPECT_THAT(corner, ::testing::HasSubstr("#CC3311")) << corner;
  EXPECT_THAT(grownCorner, ::testing::HasSubstr("#CC3311")) << grownCorner;
  int presses = 0;
  for (auto& p : rec.pointers) presses += p.kind == ui::PointerKind::Press;
  // One click gives exactly one press.
  EXPECT_EQ(presses, 1);
  EXPECT_EQ(rec.frameSizes.front(), (ui::ImagePoint{320, 240}));
  EXPECT_EQ(rec.frameSizes.back(), (ui::ImagePoint{400, 300}));
}

}  // namespace
}  // namespace kd::shell
