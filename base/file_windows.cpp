// file_windows.cpp - File over Win32 handles, opened by UTF-16 names.
#include <windows.h>

#include <algorithm>
#include <utility>

#include "base/file.h"
#include "base/handle_windows.h"
#include "base/os_error.h"
#include "base/utf.h"

namespace kd::base {

namespace {

// SystemHandle keeps the Win32 handle as an integer; this turns it back into a HANDLE for the API
// calls.
HANDLE AsHandle(intptr_t handle) { return reinterpret_cast<HANDLE>(handle); }

// Shared by Stamp and StampOf. Its failures say "stat", as they do on POSIX.
Result<FileStamp> StampOfHandle(HANDLE handle, std::string_view path) {
  BY_HANDLE_FILE_INFORMATION info{};
  if (!GetFileInformationByHandle(handle, &info)) return PathError("stat", path, GetLastError());
  return StampOfInformation(info);
}

}  // namespace

Result<File> File::Open(std::string_view path) {
  // FILE_SHARE_WRITE lets the file open while another handle writes it, for example a File from
  // Create, which itself shares reading.
  const HANDLE handle =
      CreateFileW(Utf8ToWide(path).c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                  nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (handle == INVALID_HANDLE_VALUE) return PathError("open", path, GetLastError());
  return File(reinterpret_cast<intptr_t>(handle), std::string(path));
}

Result<File> File::OpenRegular(std::string_view path) {
  // Open does the opening, and the type is then checked on the handle it returned.
  Result<File> file = Open(path);
  if (!file) return file;
  // Pipes and character devices ("NUL", "CON") are no recordings; a folder
  // does not open at all.
  if (GetFileType(AsHandle(file->handle_.Get())) != FILE_TYPE_DISK) {
    return Error::Fail("open " + std::string(path) + ": not a regular file");
  }
  return file;
}

Result<File> File::Create(std::string_view path, CreateMode mode) {
  // CREATE_NEW fails when the name exists; CREATE_ALWAYS empties an existing file. Other handles
  // may read the file while it is open but not write it.
  const DWORD disposition = mode == CreateMode::kExclusive ? CREATE_NEW : CREATE_ALWAYS;
  const HANDLE handle = CreateFileW(Utf8ToWide(path).c_str(), GENERIC_WRITE, FILE_SHARE_READ,
                                    nullptr, disposition, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (handle == INVALID_HANDLE_VALUE) return PathError("open", path, GetLastError());
  return File(reinterpret_cast<intptr_t>(handle), std::string(path));
}

Result<size_t> File::Read(std::span<uint8_t> buffer) {
  // ReadFile takes a DWORD count, so a buffer over 1 GiB (1u << 30) is read in part; callers get a
  // short count and read again, as ReadFull does.
  const DWORD want = static_cast<DWORD>(std::min<size_t>(buffer.size(), 1u << 30));
  DWORD got = 0;
  if (!ReadFile(AsHandle(handle_.Get()), buffer.data(), want, &got, nullptr)) {
    const DWORD code = GetLastError();
    // End of file, and a pipe whose writer has gone, both read as 0, the end, as POSIX read
    // reports them.
    if (code == ERROR_HANDLE_EOF || code == ERROR_BROKEN_PIPE) return size_t{0};
    return PathError("read", path_, code);
  }
  return static_cast<size_t>(got);
}

// On a handle opened for synchronous reads the offset in OVERLAPPED is where
// this read starts; the call still moves the file pointer past it.
Result<size_t> File::ReadAt(uint64_t offset, std::span<uint8_t> buffer) const {
  const DWORD want = static_cast<DWORD>(std::min<size_t>(buffer.size(), 1u << 30));
  // The 64-bit offset is split over two DWORDs; for 1 << 40, Offset is 0 and OffsetHigh is 256.
  OVERLAPPED at{};
  at.Offset = static_cast<DWORD>(offset);
  at.OffsetHigh = static_cast<DWORD>(offset >> 32);
  DWORD got = 0;
  if (!ReadFile(AsHandle(handle_.Get()), buffer.data(), want, &got, &at)) {
    const DWORD code = GetLastError();
    // A positioned read at or past the end fails with ERROR_HANDLE_EOF, which becomes the 0 the
    // header promises.
    if (code == ERROR_HANDLE_EOF) return size_t{0};
    return PathError("read", path_, code);
  }
  return static_cast<size_t>(got);
}

Result<uint64_t> File::Position() const {
  LARGE_INTEGER at{};
  // Moving by zero from FILE_CURRENT reports the position without changing it.
  if (!SetFilePointerEx(AsHandle(handle_.Get()), LARGE_INTEGER{}, &at, FILE_CURRENT)) {
    return PathError("seek", path_, GetLastError());
  }
  return static_cast<uint64_t>(at.QuadPart);
}

Error File::Rewind() {
  LARGE_INTEGER start{};
  if (!SetFilePointerEx(AsHandle(handle_.Get()), start, nullptr, FILE_BEGIN)) {
    return PathError("seek", path_, GetLastError());
  }
  return {};
}

Error File::Write(std::span<const uint8_t> bytes) {
  while (!bytes.empty()) {
    // Writes are cut into pieces the same way as reads, and each pass drops the bytes that
    // WriteFile took.
    const DWORD want = static_cast<DWORD>(std::min<size_t>(bytes.size(), 1u << 30));
    DWORD put = 0;
    if (!WriteFile(AsHandle(handle_.Get()), bytes.data(), want, &put, nullptr)) {
      return PathError("write", path_, GetLastError());
    }
    bytes = bytes.subspan(put);
  }
  return {};
}

// The stamp comes from the open handle, so it describes the file this File holds.
Result<FileStamp> File::Stamp() const { return StampOfHandle(AsHandle(handle_.Get()), path_); }

Result<FileStamp> StampOf(std::string_view path) {
  // Attributes only: opens whatever the file's sharing, folders included.
  const WinHandle handle(CreateFileW(Utf8ToWide(path).c_str(), FILE_READ_ATTRIBUTES,
                                     FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                     nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
  // WinHandle closes the attribute handle when the function returns, after the stamp has been read
  // from it.
  if (!handle) return PathError("stat", path, GetLastError());
  return StampOfHandle(handle.Get(), path);
}

}  // namespace kd::base
