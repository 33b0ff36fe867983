// shared_library.h - a library loaded at run time, by its file name.
//
// Used for libraries only some conversions need, so that the others never
// pay for loading them. Failures carry the system's own text.
//
// The program's loader (base's WinModule) is not used here: the library
// links no part of kd_base, whose static archive is built for the program,
// without position-independent code and with its symbols visible, while this
// library is a separately shipped ffmpeg.so / ffmpeg.dll (the Wine-hosted one
// linked by wineg++ from its own object files) that shares only header-only
// pieces with the program. It also loads from its own folder, not the
// program's, and needs the dlopen twin for both of its Unix-side builds.
#pragma once

#include <memory>
#include <string>

#include "base/error.h"

namespace kd::kdffmpeg {

class SharedLibrary {
 public:
  /// Loads the library by `fileName`, which is ASCII: where the dynamic
  /// linker finds it, or on Windows from this library's own folder.
  static base::Result<std::unique_ptr<SharedLibrary>> Load(const std::string& fileName);

  /// The address of the exported `name`, or a failure naming it.
  base::Result<void*> Symbol(const char* name) const;

  ~SharedLibrary();
  SharedLibrary(const SharedLibrary&) = delete;
  SharedLibrary& operator=(const SharedLibrary&) = delete;

  struct PrivateTag {};
  SharedLibrary(PrivateTag, void* handle) : handle_(handle) {}

 private:
  void* handle_;
};

}  // namespace kd::kdffmpeg
