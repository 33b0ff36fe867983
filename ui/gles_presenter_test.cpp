// gles_presenter_test.cpp - the OpenGL ES presenter on Mesa's EGL.
//
// A pbuffer context on the surfaceless platform needs no display: the frame
// drawn through the renderer must read back as the CPU image.
#include <EGL/egl.h>
#include <GLES2/gl2.h>
#include <gtest/gtest.h>

#include "ui/presenter_test_scene.h"
#include "ui/raster.h"
#include "ui/renderer.h"

namespace kd::ui {
namespace {

// Owns an EGL display, a pbuffer surface and an OpenGL ES 2 context, made current on the
// constructing thread while the object lives; ok() is true only when every step of the constructor
// succeeded.
class EGLPbuffer {
 public:
  EGLPbuffer(int width, int height) {
    display_ = eglGetDisplay(EGL_DEFAULT_DISPLAY);
    // Each failed step returns early with ok_ still false, so the tests stop at their ASSERT on
    // ok() instead of drawing without a context.
    if (display_ == EGL_NO_DISPLAY || !eglInitialize(display_, nullptr, nullptr)) return;
    // A pbuffer-capable ES2 config with 8 bits per channel, so that glReadPixels with GL_RGBA and
    // GL_UNSIGNED_BYTE yields bytes comparable with the CPU image.
    const EGLint configAttrs[] = {EGL_SURFACE_TYPE,
                                  EGL_PBUFFER_BIT,
                                  EGL_RENDERABLE_TYPE,
                                  EGL_OPENGL_ES2_BIT,
                                  EGL_RED_SIZE,
                                  8,
                                  EGL_GREEN_SIZE,
                                  8,
                                  EGL_BLUE_SIZE,
                                  8,
                                  EGL_ALPHA_SIZE,
                                  8,
                                  EGL_NONE};
    EGLConfig config;
    EGLint n = 0;
    // Only the first matching config is taken; n of 0 means none matched.
    if (!eglChooseConfig(display_, configAttrs, &config, 1, &n) || n == 0) return;
    const EGLint surfaceAttrs[] = {EGL_WIDTH, width, EGL_HEIGHT, height, EGL_NONE};
    surface_ = eglCreatePbufferSurface(display_, config, surfaceAttrs);
    const EGLint contextAttrs[] = {EGL_CONTEXT_CLIENT_VERSION, 2, EGL_NONE};
    context_ = eglCreateContext(display_, config, EGL_NO_CONTEXT, contextAttrs);
    // Surface and context are checked together after both are attempted; whichever of them was
    // created is still released by the destructor.
    if (surface_ == EGL_NO_SURFACE || context_ == EGL_NO_CONTEXT) return;
    ok_ = eglMakeCurrent(display_, surface_, surface_, context_);
  }
  ~EGLPbuffer() {
    if (display_ == EGL_NO_DISPLAY) return;
    // Unbinds first, so the context and surface are no longer current when they are destroyed.
    eglMakeCurrent(display_, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
    if (context_ != EGL_NO_CONTEXT) eglDestroyContext(display_, context_);
    if (surface_ != EGL_NO_SURFACE) eglDestroySurface(display_, surface_);
    eglTerminate(display_);
  }
  EGLPbuffer(const EGLPbuffer&) = delete;
  EGLPbuffer& operator=(const EGLPbuffer&) = delete;
  bool ok() const { return ok_; }

 private:
  EGLDisplay display_ = EGL_NO_DISPLAY;
  EGLSurface surface_ = EGL_NO_SURFACE;
  EGLContext context_ = EGL_NO_CONTEXT;
  bool ok_ = false;
};

TEST(GLESPresenter, ReadsBackTheCPUImage) {
  const ImagePoint size{64, 48};
  EGLPbuffer egl(size.X, size.Y);
  ASSERT_TRUE(egl.ok()) << "no EGL pbuffer context (EGL_PLATFORM=surfaceless?)";
  auto renderer = Renderer::New(OpenGLES{});
  ASSERT_TRUE(renderer.ok()) << renderer.error().text();
  OpList ops;
  PresenterScene(ops);
  (*renderer)->Clear(Rgb(0xFFFFFF));
  // Twice: the second frame updates the texture in place.
  for (int frame = 0; frame < 2; ++frame) {
    ASSERT_TRUE((*renderer)->Frame(ops, OpenGLESRenderTarget{}, size).ok());
  }
  // Four bytes per pixel: 64 x 48 x 4 = 12288 bytes.
  std::vector<uint8_t> pixels(size_t(size.X) * size.Y * 4);
  // Reads what the second frame left in the pbuffer, through the context the EGLPbuffer made
  // current.
  glReadPixels(0, 0, size.X, size.Y, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
  ASSERT_EQ(glGetError(), GLenum(GL_NO_ERROR));

  Image cpu;
  // The CPU reference uses the same ops and clear colour as the GL renderer.
  Rasterizer().Render(ops, size, Rgb(0xFFFFFF), cpu);
  int mismatches = 0;
  for (int y = 0; y < size.Y; ++y) {
    // OpenGL's rows run bottom up.
    const uint8_t* gl = &pixels[size_t(size.Y - 1 - y) * size.X * 4];
    for (int x = 0; x < size.X * 4; ++x) {
      // Every byte, alpha included, may differ by at most 1.
      if (std::abs(gl[x] - cpu.Pixels[size_t(y) * size.X * 4 + x]) > 1) ++mismatches;
    }
  }
  EXPECT_EQ(mismatches, 0);
  (*renderer)->Release();
  // Once released, the renderer must refuse further frames.
  EXPECT_FALSE((*renderer)->Frame(ops, OpenGLESRenderTarget{}, size).ok());
}

TEST(GLESPresenter, RefusesAForeignTarget) {
  EGLPbuffer egl(8, 8);
  ASSERT_TRUE(egl.ok());
  auto renderer = Renderer::New(OpenGLES{});
  ASSERT_TRUE(renderer.ok()) << renderer.error().text();
  OpList ops;
  // An OpenGL ES renderer must reject a Direct3D 11 target even with a valid context current.
  EXPECT_FALSE((*renderer)->Frame(ops, Direct3D11RenderTarget{}, {8, 8}).ok());
}

}  // namespace
}  // namespace kd::ui
