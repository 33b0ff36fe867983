// gles_presenter.cpp - draws the frame as a texture on a full-screen quad.
//
// The few OpenGL ES names used are declared here, as the library is opened
// at run time. The frame's bytes are sRGB; on an sRGB framebuffer the
// texture is declared sRGB too, so sampling decodes what writing encodes.
#include <cstdint>
#include <cstring>
#include <string>

#include "ui/gl_library.h"
#include "ui/presenter.h"

namespace kd::ui {

namespace {

using GLenum = unsigned int;
using GLuint = unsigned int;
using GLint = int;
using GLsizei = int;
using GLboolean = unsigned char;
using GLchar = char;
using GLfloat = float;
using GLsizeiptr = intptr_t;

// Enum values of the OpenGL ES API under their standard names; the last four serve only the
// framebuffer encoding query.
constexpr GLenum GL_NO_ERROR = 0;
constexpr GLenum GL_TEXTURE_2D = 0x0DE1;
constexpr GLenum GL_TEXTURE0 = 0x84C0;
constexpr GLenum GL_TEXTURE_MIN_FILTER = 0x2801;
constexpr GLenum GL_TEXTURE_MAG_FILTER = 0x2800;
constexpr GLenum GL_TEXTURE_WRAP_S = 0x2802;
constexpr GLenum GL_TEXTURE_WRAP_T = 0x2803;
constexpr GLint GL_NEAREST = 0x2600;
constexpr GLint GL_CLAMP_TO_EDGE = 0x812F;
constexpr GLenum GL_RGBA = 0x1908;
constexpr GLenum GL_SRGB8_ALPHA8 = 0x8C43;
constexpr GLenum GL_UNSIGNED_BYTE = 0x1401;
constexpr GLenum GL_UNPACK_ALIGNMENT = 0x0CF5;
constexpr GLenum GL_FRAGMENT_SHADER = 0x8B30;
constexpr GLenum GL_VERTEX_SHADER = 0x8B31;
constexpr GLenum GL_COMPILE_STATUS = 0x8B81;
constexpr GLenum GL_LINK_STATUS = 0x8B82;
constexpr GLenum GL_ARRAY_BUFFER = 0x8892;
constexpr GLenum GL_STATIC_DRAW = 0x88E4;
constexpr GLenum GL_FLOAT = 0x1406;
constexpr GLenum GL_TRIANGLE_STRIP = 0x0005;
constexpr GLenum GL_FRAMEBUFFER = 0x8D40;
constexpr GLenum GL_BLEND = 0x0BE2;
constexpr GLenum GL_SCISSOR_TEST = 0x0C11;
constexpr GLenum GL_DEPTH_TEST = 0x0B71;
constexpr GLenum GL_CULL_FACE = 0x0B44;
constexpr GLenum GL_VERSION = 0x1F02;
constexpr GLenum GL_BACK = 0x0405;
constexpr GLenum GL_COLOR_ATTACHMENT0 = 0x8CE0;
constexpr GLenum GL_FRAMEBUFFER_ATTACHMENT_COLOR_ENCODING = 0x8210;
constexpr GLint GL_SRGB = 0x8C40;

// Entry points filled by LoadGL; every member but the last must load, and the last stays null when
// it is not loaded.
struct GL {
  GLenum (*GetError)();
  const unsigned char* (*GetString)(GLenum);
  void (*GenTextures)(GLsizei, GLuint*);
  void (*DeleteTextures)(GLsizei, const GLuint*);
  void (*BindTexture)(GLenum, GLuint);
  void (*ActiveTexture)(GLenum);
  void (*TexParameteri)(GLenum, GLenum, GLint);
  void (*TexImage2D)(GLenum, GLint, GLint, GLsizei, GLsizei, GLint, GLenum, GLenum, const void*);
  void (*TexSubImage2D)(GLenum, GLint, GLint, GLint, GLsizei, GLsizei, GLenum, GLenum, const void*);
  void (*PixelStorei)(GLenum, GLint);
  GLuint (*CreateShader)(GLenum);
  void (*ShaderSource)(GLuint, GLsizei, const GLchar* const*, const GLint*);
  void (*CompileShader)(GLuint);
  void (*GetShaderiv)(GLuint, GLenum, GLint*);
  void (*GetShaderInfoLog)(GLuint, GLsizei, GLsizei*, GLchar*);
  void (*DeleteShader)(GLuint);
  GLuint (*CreateProgram)();
  void (*AttachShader)(GLuint, GLuint);
  void (*BindAttribLocation)(GLuint, GLuint, const GLchar*);
  void (*LinkProgram)(GLuint);
  void (*GetProgramiv)(GLuint, GLenum, GLint*);
  void (*GetProgramInfoLog)(GLuint, GLsizei, GLsizei*, GLchar*);
  void (*DeleteProgram)(GLuint);
  void (*UseProgram)(GLuint);
  GLint (*GetUniformLocation)(GLuint, const GLchar*);
  void (*Uniform1i)(GLint, GLint);
  void (*GenBuffers)(GLsizei, GLuint*);
  void (*DeleteBuffers)(GLsizei, const GLuint*);
  void (*BindBuffer)(GLenum, GLuint);
  void (*BufferData)(GLenum, GLsizeiptr, const void*, GLenum);
  void (*VertexAttribPointer)(GLuint, GLint, GLenum, GLboolean, GLsizei, const void*);
  void (*EnableVertexAttribArray)(GLuint);
  void (*DrawArrays)(GLenum, GLint, GLsizei);
  void (*Viewport)(GLint, GLint, GLsizei, GLsizei);
  void (*BindFramebuffer)(GLenum, GLuint);
  void (*Disable)(GLenum);
  // OpenGL ES 3 only; none on OpenGL ES 2.
  void (*GetFramebufferAttachmentParameteriv)(GLenum, GLenum, GLenum, GLint*);
};

// Casts the untyped address to the member's own pointer type F, so each member's declared
// signature decides how it is called; on failure f is left unchanged.
template <typename F>
base::Error Load(F& f, const char* name) {
  base::Result<void*> addr = GLESFunction(name);
  if (!addr) return addr.error();
  f = reinterpret_cast<F>(*addr);
  return {};
}

// Fails with the error of the first required function that is missing. glGetString is called here,
// so a context must be current when this runs.
base::Result<GL> LoadGL() {
  GL gl{};
  // One entry a line; a formatter would join the macro calls.
  // clang-format off
#define KD_GL(field) \
  if (auto err = Load(gl.field, "gl" #field)) return err;
  KD_GL(GetError)
  KD_GL(GetString)
  KD_GL(GenTextures)
  KD_GL(DeleteTextures)
  KD_GL(BindTexture)
  KD_GL(ActiveTexture)
  KD_GL(TexParameteri)
  KD_GL(TexImage2D)
  KD_GL(TexSubImage2D)
  KD_GL(PixelStorei)
  KD_GL(CreateShader)
  KD_GL(ShaderSource)
  KD_GL(CompileShader)
  KD_GL(GetShaderiv)
  KD_GL(GetShaderInfoLog)
  KD_GL(DeleteShader)
  KD_GL(CreateProgram)
  KD_GL(AttachShader)
  KD_GL(BindAttribLocation)
  KD_GL(LinkProgram)
  KD_GL(GetProgramiv)
  KD_GL(GetProgramInfoLog)
  KD_GL(DeleteProgram)
  KD_GL(UseProgram)
  KD_GL(GetUniformLocation)
  KD_GL(Uniform1i)
  KD_GL(GenBuffers)
  KD_GL(DeleteBuffers)
  KD_GL(BindBuffer)
  KD_GL(BufferData)
  KD_GL(VertexAttribPointer)
  KD_GL(EnableVertexAttribArray)
  KD_GL(DrawArrays)
  KD_GL(Viewport)
  KD_GL(BindFramebuffer)
  KD_GL(Disable)
#undef KD_GL
  // clang-format on
  const unsigned char* version = gl.GetString(GL_VERSION);
  // A null or ES 2 version string leaves the query null; a failed load is ignored too, and
  // FramebufferIsSrgb then reports false.
  if (version != nullptr && std::strstr(reinterpret_cast<const char*>(version), "OpenGL ES 3")) {
    (void)Load(gl.GetFramebufferAttachmentParameteriv, "glGetFramebufferAttachmentParameteriv");
  }
  return gl;
}

// Maps clip space to texture coordinates with y flipped: pos (-1, 1), the top left, gets uv (0,
// 0), so the first row of the frame's pixels shows at the top.
constexpr const char* kVertexShader = R"(
attribute vec2 pos;
varying vec2 uv;
void main() {
  uv = vec2((pos.x + 1.0) * 0.5, (1.0 - pos.y) * 0.5);
  gl_Position = vec4(pos, 0.0, 1.0);
}
)";

// Copies each texel unchanged; with nearest filtering and a viewport of the frame's size, one
// texel lands on one pixel.
constexpr const char* kFragmentShader = R"(
precision mediump float;
varying vec2 uv;
uniform sampler2D frame;
void main() {
  gl_FragColor = texture2D(frame, uv);
}
)";

// Builds the digits from the lowest nibble up, inserting each at the front; 31 gives f, then 1, so
// "0x1f". The do loop makes 0 give "0x0".
std::string Hex(GLenum v) {
  static const char* digits = "0123456789abcdef";
  std::string s;
  do {
    s.insert(s.begin(), digits[v & 15]);
    v >>= 4;
  } while (v != 0);
  return "0x" + s;
}

// NewGLESPresenter runs Init once before any Present. Release, also run by the destructor, deletes
// the GL objects, so their context should be current then.
class GLESPresenter : public Presenter {
 public:
  explicit GLESPresenter(GL gl) : gl_(gl) {}
  ~GLESPresenter() override { Release(); }

  // If linking fails, program_ is left set, and the destructor's Release deletes it.
  base::Error Init() {
    GLuint vs = 0, fs = 0;
    if (auto err = Compile(GL_VERTEX_SHADER, kVertexShader, vs)) return err;
    if (auto err = Compile(GL_FRAGMENT_SHADER, kFragmentShader, fs)) {
      gl_.DeleteShader(vs);
      return err;
    }
    program_ = gl_.CreateProgram();
    gl_.AttachShader(program_, vs);
    gl_.AttachShader(program_, fs);
    // The binding takes effect only at link time; Present feeds attribute 0 from the quad buffer.
    gl_.BindAttribLocation(program_, 0, "pos");
    gl_.LinkProgram(program_);
    // Deleting the shaders now is allowed: they stay alive while attached to the program.
    gl_.DeleteShader(vs);
    gl_.DeleteShader(fs);
    GLint linked = 0;
    gl_.GetProgramiv(program_, GL_LINK_STATUS, &linked);
    if (!linked) return base::Error::Fail("gles: program link failed: " + ProgramLog());
    // Corners in triangle strip order, bottom left, bottom right, top left, top right: two
    // triangles covering all of clip space.
    static const GLfloat quad[] = {-1, -1, 1, -1, -1, 1, 1, 1};
    gl_.GenBuffers(1, &buffer_);
    gl_.BindBuffer(GL_ARRAY_BUFFER, buffer_);
    gl_.BufferData(GL_ARRAY_BUFFER, sizeof(quad), quad, GL_STATIC_DRAW);
    // The texture gets its storage at the first Present, as width_ starts at -1.
    gl_.GenTextures(1, &texture_);
    // One check after all setup calls reports a pending error from any of them.
    if (GLenum e = gl_.GetError(); e != GL_NO_ERROR) {
      return base::Error::Fail("gles: setup failed: " + Hex(e));
    }
    return {};
  }

  // The surface's buffers are swapped: the whole texture is drawn each time.
  base::Error Present(const Image& frame, ImageRect, const RenderTarget& target) override {
    const auto* t = std::get_if<OpenGLESRenderTarget>(&target);
    if (t == nullptr) return base::Error::Fail("gles: not an OpenGL ES render target");
    if (program_ == 0) return base::Error::Fail("gles: presenter released");
    // Blending, scissor, depth and culling are switched off on every call, so the quad overwrites
    // every pixel of the viewport with the texture unchanged.
    gl_.BindFramebuffer(GL_FRAMEBUFFER, t->Framebuffer);
    gl_.Disable(GL_BLEND);
    gl_.Disable(GL_SCISSOR_TEST);
    gl_.Disable(GL_DEPTH_TEST);
    gl_.Disable(GL_CULL_FACE);
    gl_.ActiveTexture(GL_TEXTURE0);
    gl_.BindTexture(GL_TEXTURE_2D, texture_);
    // Alignment 4 fits rows of 4-byte RGBA texels at any width.
    gl_.PixelStorei(GL_UNPACK_ALIGNMENT, 4);
    const bool srgb = FramebufferIsSrgb(t->Framebuffer);
    // TexSubImage2D can change neither the size nor the internal format, so the texture is
    // redefined when either changes, and always at the first frame.
    if (frame.Width != width_ || frame.Height != height_ || srgb != srgb_) {
      gl_.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
      gl_.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
      gl_.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
      gl_.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
      // On ES 2 srgb is always false, so the unsized RGBA format is used there; the sized sRGB
      // format still takes GL_RGBA data.
      gl_.TexImage2D(GL_TEXTURE_2D, 0, srgb ? GLint(GL_SRGB8_ALPHA8) : GLint(GL_RGBA), frame.Width,
                     frame.Height, 0, GL_RGBA, GL_UNSIGNED_BYTE, frame.Pixels.data());
      width_ = frame.Width;
      height_ = frame.Height;
      srgb_ = srgb;
    } else {
      // Same size and encoding: the whole frame's contents are replaced in place.
      gl_.TexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, frame.Width, frame.Height, GL_RGBA,
                        GL_UNSIGNED_BYTE, frame.Pixels.data());
    }
    gl_.Viewport(0, 0, frame.Width, frame.Height);
    gl_.UseProgram(program_);
    // Sampler unit 0 matches the ActiveTexture(GL_TEXTURE0) above.
    gl_.Uniform1i(gl_.GetUniformLocation(program_, "frame"), 0);
    gl_.BindBuffer(GL_ARRAY_BUFFER, buffer_);
    // With buffer_ bound, nullptr is an offset of 0 into it: two floats per vertex, tightly
    // packed.
    gl_.VertexAttribPointer(0, 2, GL_FLOAT, 0, 0, nullptr);
    gl_.EnableVertexAttribArray(0);
    gl_.DrawArrays(GL_TRIANGLE_STRIP, 0, 4);
    if (GLenum e = gl_.GetError(); e != GL_NO_ERROR) {
      return base::Error::Fail("gles: drawing the frame failed: " + Hex(e));
    }
    return {};
  }

  // Zeroing the handles makes a second call delete nothing, and makes later Present calls fail on
  // program_ == 0.
  void Release() override {
    if (program_ != 0) gl_.DeleteProgram(program_);
    if (buffer_ != 0) gl_.DeleteBuffers(1, &buffer_);
    if (texture_ != 0) gl_.DeleteTextures(1, &texture_);
    program_ = buffer_ = texture_ = 0;
  }

 private:
  // out is written only on success; on failure the shader is deleted and its log becomes the error
  // message.
  base::Error Compile(GLenum kind, const char* source, GLuint& out) {
    GLuint s = gl_.CreateShader(kind);
    gl_.ShaderSource(s, 1, &source, nullptr);
    gl_.CompileShader(s);
    GLint ok = 0;
    gl_.GetShaderiv(s, GL_COMPILE_STATUS, &ok);
    if (!ok) {
      char log[512] = {};
      // One byte less than the zeroed buffer, so the log always ends with its terminating zero.
      gl_.GetShaderInfoLog(s, sizeof(log) - 1, nullptr, log);
      gl_.DeleteShader(s);
      return base::Error::Fail(std::string("gles: shader compile failed: ") + log);
    }
    out = s;
    return {};
  }

  std::string ProgramLog() {
    char log[512] = {};
    gl_.GetProgramInfoLog(program_, sizeof(log) - 1, nullptr, log);
    return log;
  }

  // The default framebuffer, 0, is asked about its back buffer, any other about its colour
  // attachment 0; without the ES 3 query the answer is false.
  bool FramebufferIsSrgb(GLuint framebuffer) {
    if (gl_.GetFramebufferAttachmentParameteriv == nullptr) return false;
    GLint encoding = 0;
    gl_.GetFramebufferAttachmentParameteriv(GL_FRAMEBUFFER,
                                            framebuffer == 0 ? GL_BACK : GL_COLOR_ATTACHMENT0,
                                            GL_FRAMEBUFFER_ATTACHMENT_COLOR_ENCODING, &encoding);
    (void)gl_.GetError();  // a surface without a colour buffer reports an error
    return encoding == GL_SRGB;
  }

  GL gl_;
  GLuint program_ = 0;
  GLuint buffer_ = 0;
  GLuint texture_ = 0;
  // -1 matches no frame size, so the first Present always allocates the texture.
  int width_ = -1;
  int height_ = -1;
  bool srgb_ = false;
};

}  // namespace

base::Result<std::unique_ptr<Presenter>> NewGLESPresenter() {
  base::Result<GL> gl = LoadGL();
  if (!gl) return gl.error();
  auto p = std::make_unique<GLESPresenter>(*gl);
  // On failure p is destroyed here, and its Release deletes whatever Init had made.
  if (auto err = p->Init()) return err;
  return std::unique_ptr<Presenter>(std::move(p));
}

}  // namespace kd::ui
