// file_status_windows.cpp - path status through the UTF-16 name.
#include <windows.h>

#include "base/handle_windows.h"
#include "base/utf.h"
#include "kdconverter/file_status.h"

namespace kd::app {

namespace {

fileStatus fromParts(DWORD attributes, DWORD sizeHigh, DWORD sizeLow) {
  // The size comes as two 32-bit halves: high 1 and low 0 give 4294967296 bytes.
  const uint64_t size = (static_cast<uint64_t>(sizeHigh) << 32) | sizeLow;
  return {(attributes & FILE_ATTRIBUTE_DIRECTORY) != 0, static_cast<int64_t>(size)};
}

}  // namespace

std::optional<fileStatus> statPath(std::string_view path) {
  const std::wstring wide = base::Utf8ToWide(path);
  WIN32_FILE_ATTRIBUTE_DATA data{};
  if (!GetFileAttributesExW(wide.c_str(), GetFileExInfoStandard, &data)) return std::nullopt;
  // For a reparse point, these attributes and this size describe the link itself, so the target is
  // asked separately.
  if ((data.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) == 0) {
    return fromParts(data.dwFileAttributes, data.nFileSizeHigh, data.nFileSizeLow);
  }
  // A link: ask its target, which opening follows.
  const base::WinHandle target(
      CreateFileW(wide.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                  OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
  // A link whose target is missing or unreachable fails here and yields nullopt.
  if (!target) return std::nullopt;
  BY_HANDLE_FILE_INFORMATION info{};
  if (!GetFileInformationByHandle(target.Get(), &info)) return std::nullopt;
  return fromParts(info.dwFileAttributes, info.nFileSizeHigh, info.nFileSizeLow);
}

}  // namespace kd::app
