// egl_context_windows.cpp - the OpenGL ES context: EGL on the window's device
// context and a window surface for its handle.
#include "shell/egl_context_windows.h"

#include <cstdio>
#include <string>
#include <string_view>

#include "base/module_windows.h"
#include "shell/egl_api_windows.h"
#include "shell/window_windows.h"

namespace kd::shell {
namespace {

using namespace egl;

constexpr const char* kLibrary = "libEGL.dll";

// Bare lowercase hex, since callers add "0x" themselves; kSuccess gives "3000". Sixteen bytes hold
// the eight digits of any 32-bit code.
std::string hex(EGLint code) {
  char buf[16];
  std::snprintf(buf, sizeof(buf), "%x", unsigned(code));
  return buf;
}

// The library and its procedures, loaded once; the first outcome holds. A
// library that loaded whole stays loaded: contexts call into it until the
// program ends.
struct library {
  // Value-initialised, so every procedure stays null until bind sets it.
  procedures p{};
  base::Error err;

  library() {
    // Never from the working folder: the application's and the system's.
    base::Result<base::WinModule> m =
        base::WinModule::Load(kLibrary, base::LibrarySearch::kDefaultFolders);
    if (!m) {
      err = base::Error::Fail("egl: " + m.error().text());
      return;
    }
    bind(*m, p.GetError, "eglGetError");
    bind(*m, p.GetDisplay, "eglGetDisplay");
    bind(*m, p.Initialize, "eglInitialize");
    bind(*m, p.Terminate, "eglTerminate");
    bind(*m, p.QueryString, "eglQueryString");
    bind(*m, p.ChooseConfig, "eglChooseConfig");
    bind(*m, p.GetConfigAttrib, "eglGetConfigAttrib");
    bind(*m, p.CreateContext, "eglCreateContext");
    bind(*m, p.DestroyContext, "eglDestroyContext");
    bind(*m, p.CreateWindowSurface, "eglCreateWindowSurface");
    bind(*m, p.DestroySurface, "eglDestroySurface");
    bind(*m, p.MakeCurrent, "eglMakeCurrent");
    bind(*m, p.SwapBuffers, "eglSwapBuffers");
    bind(*m, p.SwapInterval, "eglSwapInterval");
    // The module is kept loaded only when every procedure was bound.
    if (!err) m->KeepLoaded();
  }

  // Does nothing once err is set, so err names the first procedure that was missing.
  template <typename F>
  void bind(const base::WinModule& m, F& f, const char* name) {
    if (err) return;
    base::Result<F> found = m.Function<F>(name);
    if (found) {
      f = *found;
    } else {
      err = found.error();
    }
  }
};

// A function-local static is built once, even when threads race on the first call, so every later
// context sees the same result, failure included.
const library& eglLibrary() {
  static const library lib;
  return lib;
}

// Matches whole space-separated words only. In "X_ext X", a search for "X" first hits inside
// "X_ext", fails the end check, resumes after that hit and then matches the second word.
bool hasExtension(std::string_view list, std::string_view name) {
  size_t at = 0;
  while ((at = list.find(name, at)) != std::string_view::npos) {
    size_t end = at + name.size();
    if ((at == 0 || list[at - 1] == ' ') && (end == list.size() || list[end] == ' ')) return true;
    at = end;
  }
  return false;
}

class glContext final : public context {
 public:
  glContext(nativeWindow& win, const procedures& p) : win(&win), p(p) {}
  ~glContext() override { Release(); }

  base::Error init() {
    display = p.GetDisplay(win->DC());
    // If the window's device context gives no display, the default display is tried.
    if (display == nullptr) display = p.GetDisplay(nullptr);
    if (display == nullptr)
      return base::Error::Fail("eglGetDisplay failed: 0x" + hex(p.GetError()));
    EGLint major = 0, minor = 0;
    if (!p.Initialize(display, &major, &minor)) {
      EGLint code = p.GetError();
      // Cleared so that Release, which stops at a null display, does not terminate a display that
      // never initialised.
      display = nullptr;
      return base::Error::Fail("eglInitialize failed: 0x" + hex(code));
    }
    const char* ext = p.QueryString(display, kExtensions);
    std::string_view extensions = ext != nullptr ? ext : "";
    // sRGB surfaces are core from EGL 1.5 and otherwise need the extension; EGL 1.4 without it
    // gives false.
    srgb =
        major > 1 || (major == 1 && minor > 4) || hasExtension(extensions, "EGL_KHR_gl_colorspace");
    // Requests ES 2 rendering, window surfaces, 8-bit red, green and blue, and no caveat; alpha is
    // not requested. The final kNone ends the list.
    const EGLint attrs[] = {kRenderableType,
                            kOpenGLES2Bit,
                            kSurfaceType,
                            kWindowBit,
                            kRedSize,
                            8,
                            kGreenSize,
                            8,
                            kBlueSize,
                            8,
                            kConfigCaveat,
                            kNone,
                            kNone};
    EGLConfig config = nullptr;
    EGLint count = 0;
    // Asks for one config: the best match in EGL's sort order.
    if (!p.ChooseConfig(display, attrs, &config, 1, &count)) {
      return base::Error::Fail("eglChooseConfig failed: 0x" + hex(p.GetError()));
    }
    // With no matching config, init goes on with a null config only where the no-config-context
    // extension exists.
    if (count == 0) {
      config = nullptr;
      if (!hasExtension(extensions, "EGL_KHR_no_config_context")) {
        return base::Error::Fail("eglChooseConfig returned no configs");
      }
    } else {
      EGLint visual = 0;
      (void)p.GetConfigAttrib(display, config, kNativeVisualID, &visual);
    }
    // Tries ES 3 first, then ES 2; the first context created wins.
    for (EGLint version : {3, 2}) {
      const EGLint ctxAttrs[] = {kContextClientVersion, version, kNone};
      eglCtx = p.CreateContext(display, config, nullptr, ctxAttrs);
      if (eglCtx != nullptr) break;
    }
    if (eglCtx == nullptr) {
      return base::Error::Fail("eglCreateContext failed: 0x" + hex(p.GetError()));
    }
    HWND hwnd = win->Handle().hwnd;
    // One attempt asks for an sRGB surface; if it fails, srgb is cleared and a plain surface is
    // tried below.
    if (srgb) {
      const EGLint surfAttrs[] = {kGLColorspace, kGLColorspaceSRGB, kNone};
      surface = p.CreateWindowSurface(display, config, hwnd, surfAttrs);
      if (surface == nullptr) srgb = false;  // once more without it
    }
    if (surface == nullptr) {
      const EGLint none[] = {kNone};
      surface = p.CreateWindowSurface(display, config, hwnd, none);
    }
    if (surface == nullptr) {
      return base::Error::Fail("newContext: eglCreateWindowSurface failed 0x" + hex(p.GetError()) +
                               " (sRGB=false)");
    }
    if (!p.MakeCurrent(display, surface, surface, eglCtx)) {
      return base::Error::Fail("eglMakeCurrent error 0x" + hex(p.GetError()));
    }
    (void)p.SwapInterval(display, 1);
    // Leaves the context current on no thread, so drawing must be bracketed by Lock and Unlock.
    Unlock();
    return {};
  }

  ui::GPUAPI API() const override { return ui::OpenGLES{}; }

  // Makes the context and surface current on the calling thread.
  base::Error Lock() override {
    if (!p.MakeCurrent(display, surface, surface, eglCtx)) {
      return base::Error::Fail("eglMakeCurrent error 0x" + hex(p.GetError()));
    }
    return {};
  }

  base::Error Present() override {
    if (!p.SwapBuffers(display, surface)) {
      return base::Error::Fail("eglSwapBuffers failed (" + hex(p.GetError()) + ")");
    }
    return {};
  }

  base::Error Refresh() override { return {}; }

  // Unbinds, destroys the surface and then the context, and terminates the display. Nulling the
  // handles makes a second call, such as the destructor's, return at once.
  void Release() override {
    if (display == nullptr) return;
    p.MakeCurrent(display, nullptr, nullptr, nullptr);
    if (surface != nullptr) p.DestroySurface(display, surface);
    if (eglCtx != nullptr) p.DestroyContext(display, eglCtx);
    p.Terminate(display);
    display = surface = eglCtx = nullptr;
  }

  base::Result<ui::RenderTarget> RenderTarget() override {
    return ui::RenderTarget{ui::OpenGLESRenderTarget{}};
  }

  void Unlock() override {
    if (display != nullptr) p.MakeCurrent(display, nullptr, nullptr, nullptr);
  }

 private:
  nativeWindow* win;
  procedures p;
  EGLDisplay display = nullptr;
  EGLContext eglCtx = nullptr;
  EGLSurface surface = nullptr;
  bool srgb = false;
};

}  // namespace

// A library that failed to load makes every call fail with the same stored error.
base::Result<std::unique_ptr<context>> newEGLContext(nativeWindow& win) {
  const library& lib = eglLibrary();
  if (lib.err) return lib.err;
  auto ctx = std::make_unique<glContext>(win, lib.p);
  if (base::Error err = ctx->init()) return err;  // the destructor releases what was made
  return std::unique_ptr<context>(std::move(ctx));
}

}  // namespace kd::shell
