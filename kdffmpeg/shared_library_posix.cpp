// shared_library_posix.cpp - run-time loading through the dynamic linker.
#include <dlfcn.h>

#include "kdffmpeg/shared_library.h"

namespace kd::kdffmpeg {
namespace {

// dlerror returns the last failure's text and clears it, or null when there is none.
std::string LinkerText() {
  const char* text = dlerror();
  return text != nullptr ? text : "unknown error";
}

}  // namespace

base::Result<std::unique_ptr<SharedLibrary>> SharedLibrary::Load(const std::string& fileName) {
  // RTLD_NOW makes unresolved symbols fail the load instead of a later call.
  void* handle = dlopen(fileName.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (handle == nullptr) return base::Error::Fail(LinkerText());
  return std::make_unique<SharedLibrary>(PrivateTag{}, handle);
}

base::Result<void*> SharedLibrary::Symbol(const char* name) const {
  // Clears any earlier failure so that LinkerText reports this lookup only.
  dlerror();
  void* address = dlsym(handle_, name);
  if (address == nullptr) return base::Error::Fail(LinkerText());
  return address;
}

SharedLibrary::~SharedLibrary() { dlclose(handle_); }

}  // namespace kd::kdffmpeg
