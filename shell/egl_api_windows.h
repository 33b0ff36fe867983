// egl_api_windows.h - the few EGL types, values and procedures the OpenGL ES
// context uses, written here since the system's EGL headers are not part of
// the Windows build. The library itself is loaded at run time.
#pragma once

#include <windows.h>

#include <cstdint>

namespace kd::shell::egl {

using EGLint = int32_t;
using EGLBoolean = unsigned int;
using EGLenum = unsigned int;
using EGLDisplay = void*;
using EGLConfig = void*;
using EGLContext = void*;
using EGLSurface = void*;

// The EGL standard's values for the enumerants of the same names. Attribute lists are name-value
// pairs ended by kNone.
inline constexpr EGLint kSuccess = 0x3000;
inline constexpr EGLint kNone = 0x3038;
inline constexpr EGLint kAlphaSize = 0x3021;
inline constexpr EGLint kBlueSize = 0x3022;
inline constexpr EGLint kGreenSize = 0x3023;
inline constexpr EGLint kRedSize = 0x3024;
// Paired with kNone in a config request, it asks for configs without a caveat.
inline constexpr EGLint kConfigCaveat = 0x3027;
inline constexpr EGLint kNativeVisualID = 0x302E;
inline constexpr EGLint kSurfaceType = 0x3033;
inline constexpr EGLint kRenderableType = 0x3040;
// kWindowBit and kOpenGLES2Bit share a value because each is a bit in a different attribute's
// mask: surface type and renderable type.
inline constexpr EGLint kWindowBit = 0x0004;
inline constexpr EGLint kOpenGLES2Bit = 0x0004;
inline constexpr EGLint kVersion = 0x3054;
inline constexpr EGLint kExtensions = 0x3055;
inline constexpr EGLint kContextClientVersion = 0x3098;
// A surface attribute; kGLColorspaceSRGB is the value that asks for an sRGB surface.
inline constexpr EGLint kGLColorspace = 0x309D;
inline constexpr EGLint kGLColorspaceSRGB = 0x3089;

// The procedures are bound by name from the loaded library and called with the WINAPI convention;
// glContext keeps its own copy of this table.
struct procedures {
  EGLint(WINAPI* GetError)();
  EGLDisplay(WINAPI* GetDisplay)(HDC);
  EGLBoolean(WINAPI* Initialize)(EGLDisplay, EGLint*, EGLint*);
  EGLBoolean(WINAPI* Terminate)(EGLDisplay);
  const char*(WINAPI* QueryString)(EGLDisplay, EGLint);
  EGLBoolean(WINAPI* ChooseConfig)(EGLDisplay, const EGLint*, EGLConfig*, EGLint, EGLint*);
  EGLBoolean(WINAPI* GetConfigAttrib)(EGLDisplay, EGLConfig, EGLint, EGLint*);
  EGLContext(WINAPI* CreateContext)(EGLDisplay, EGLConfig, EGLContext, const EGLint*);
  EGLBoolean(WINAPI* DestroyContext)(EGLDisplay, EGLContext);
  EGLSurface(WINAPI* CreateWindowSurface)(EGLDisplay, EGLConfig, ::HWND, const EGLint*);
  EGLBoolean(WINAPI* DestroySurface)(EGLDisplay, EGLSurface);
  EGLBoolean(WINAPI* MakeCurrent)(EGLDisplay, EGLSurface, EGLSurface, EGLContext);
  EGLBoolean(WINAPI* SwapBuffers)(EGLDisplay, EGLSurface);
  EGLBoolean(WINAPI* SwapInterval)(EGLDisplay, EGLint);
};

}  // namespace kd::shell::egl
