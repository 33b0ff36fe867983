// host_files_windows.cpp - the library's file operations on Windows, by
// UTF-16 name so that any folder name works.
#include <windows.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <system_error>

#include "base/handle_windows.h"
#include "base/utf.h"
#include "kdffmpeg/host_files.h"

namespace kd::kdffmpeg {
namespace {

// This must run right after the failing Win32 call, before anything else can overwrite the
// thread's last-error code; system_category words that code as the system's text.
base::Error LastError() {
  const DWORD code = GetLastError();
  return base::Error::Fail(std::system_category().message(static_cast<int>(code)));
}

}  // namespace

base::Result<FilePtr> OpenForReading(const std::string& path) {
  // The UTF-8 path is converted to UTF-16 and opened with _wfopen, so names outside the ANSI code
  // page open too.
  FilePtr file(_wfopen(base::Utf8ToWide(path).c_str(), L"rb"));
  if (!file) return base::Error::Fail(std::system_category().message(errno));
  return file;
}

base::Error SeekTo(std::FILE* file, uint64_t offset) {
  // _fseeki64 takes a signed 64-bit offset, so larger values are refused before it is called.
  if (offset > static_cast<uint64_t>(INT64_MAX))
    return base::Error::Fail(std::system_category().message(EINVAL));
  if (_fseeki64(file, static_cast<__int64>(offset), SEEK_SET) != 0)
    return base::Error::Fail(std::system_category().message(errno));
  return {};
}

base::Result<PositionedFile> PositionedFile::Open(const std::string& path) {
  // FILE_SHARE_WRITE lets the file open while another process still has it open for writing.
  // OPEN_EXISTING makes a missing file fail instead of being created.
  base::WinHandle handle(CreateFileW(base::Utf8ToWide(path).c_str(), GENERIC_READ,
                                     FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                                     FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!handle) return LastError();
  LARGE_INTEGER size{};
  if (!GetFileSizeEx(handle.Get(), &size)) return LastError();
  // Take() moves the handle out of the WinHandle into the SystemHandle, stored as an integer, so
  // only one of them owns and closes it.
  return PositionedFile(base::SystemHandle(reinterpret_cast<intptr_t>(handle.Take())),
                        static_cast<uint64_t>(size.QuadPart));
}

base::Result<size_t> PositionedFile::ReadAt(uint64_t offset, uint8_t* data, size_t size) const {
  // An offset in the OVERLAPPED reads there without moving a shared position.
  constexpr size_t kMaxPiece = 1u << 30;
  size_t done = 0;
  while (done < size && offset + done <= static_cast<uint64_t>(INT64_MAX)) {
    const uint64_t at = offset + done;
    OVERLAPPED where{};
    where.Offset = static_cast<DWORD>(at);
    where.OffsetHigh = static_cast<DWORD>(at >> 32);
    DWORD got = 0;
    const auto piece = static_cast<DWORD>(std::min(size - done, kMaxPiece));
    if (!ReadFile(reinterpret_cast<HANDLE>(handle_.Get()), data + done, piece, &got, &where)) {
      // A synchronous read with an OVERLAPPED offset at or past the end fails with
      // ERROR_HANDLE_EOF instead of returning zero bytes, so that failure is treated as end of
      // file.
      if (GetLastError() == ERROR_HANDLE_EOF) break;
      return LastError();
    }
    if (got == 0) break;
    done += got;
  }
  return done;
}

base::Result<bool> CreateNewFile(const std::string& path) {
  // CREATE_NEW fails when the name exists, so the check and the creation are one step. The handle
  // closes when `file` leaves scope, leaving the empty file behind.
  const base::WinHandle file(CreateFileW(base::Utf8ToWide(path).c_str(), GENERIC_WRITE, 0, nullptr,
                                         CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!file) {
    // ERROR_FILE_EXISTS is the only failure that becomes the false result.
    if (GetLastError() == ERROR_FILE_EXISTS) return false;
    return LastError();
  }
  return true;
}

base::Error RenameOver(const std::string& from, const std::string& to) {
  // Without MOVEFILE_REPLACE_EXISTING the move would fail when `to` already exists.
  if (!MoveFileExW(base::Utf8ToWide(from).c_str(), base::Utf8ToWide(to).c_str(),
                   MOVEFILE_REPLACE_EXISTING)) {
    return LastError();
  }
  return {};
}

}  // namespace kd::kdffmpeg
