// shared_library.h - a library loaded at run time, by its file name.
//
// Used for libraries only some conversions need, so that the others never
// pay for loading them. Failures carry the system's own text.
//
// The program's loader (base's WinModule) is not used here: it is not among
// the file pieces of base that the library links (kd_base_files), this one
// loads from the library's own folder, and the library needs the dlopen twin
// for both of its Unix-side builds (ffmpeg.so and the Wine-hosted ffmpeg.dll).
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
