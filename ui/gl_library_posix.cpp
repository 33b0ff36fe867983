// gl_library_posix.cpp - opens libGLESv2 with the dynamic loader.
#include <dlfcn.h>

#include <string>

#include "ui/gl_library.h"

namespace kd::ui {

namespace {

constexpr const char* kLibrary = "libGLESv2.so.2";

struct Library {
  void* handle = nullptr;
  std::string error;
  Library() {
    handle = dlopen(kLibrary, RTLD_NOW | RTLD_LOCAL);
    if (handle == nullptr) error = std::string("failed to load ") + kLibrary + ": " + dlerror();
  }
  // The library stays loaded for the process; contexts may still use it.
};

}  // namespace

base::Result<void*> GLESFunction(const char* name) {
  static const Library lib;
  if (lib.handle == nullptr) return base::Error::Fail(lib.error);
  void* f = dlsym(lib.handle, name);
  if (f == nullptr)
    return base::Error::Fail(std::string("failed to locate ") + name + " in " + kLibrary);
  return f;
}

}  // namespace kd::ui
