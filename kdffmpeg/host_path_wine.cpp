// host_path_wine.cpp - Windows paths mapped by Wine onto the Unix file system.
//
// Built by winegcc only: it needs Wine's headers and its Unix-side exports.
#include <windows.h>

#include <memory>
#include <vector>

#include "kdffmpeg/host_path.h"

extern "C" char* CDECL wine_get_unix_file_name(LPCWSTR dos);

namespace kd::kdffmpeg {
namespace {

struct ProcessHeapFree {
  void operator()(char* p) const { HeapFree(GetProcessHeap(), 0, p); }
};

}  // namespace

base::Result<std::string> HostPath(const std::string& path) {
  const int units = MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, path.data(),
                                        static_cast<int>(path.size()), nullptr, 0);
  if (units <= 0) return base::Error::Fail("path is not valid UTF-8: " + path);
  std::vector<WCHAR> wide(static_cast<size_t>(units) + 1);
  MultiByteToWideChar(CP_UTF8, 0, path.data(), static_cast<int>(path.size()), wide.data(), units);
  std::unique_ptr<char, ProcessHeapFree> unix(wine_get_unix_file_name(wide.data()));
  if (!unix) return base::Error::Fail("cannot map path " + path);
  return std::string(unix.get());
}

}  // namespace kd::kdffmpeg
