// host_files_windows.cpp - the library's file operations on Windows, by
// UTF-16 name so that any folder name works.
#include <windows.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <system_error>
#include <vector>

#include "base/handle_windows.h"
#include "kdffmpeg/host_files.h"

namespace kd::kdffmpeg {
namespace {

std::wstring Wide(const std::string& utf8) {
  const int units =
      MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), nullptr, 0);
  std::wstring wide(static_cast<size_t>(units > 0 ? units : 0), L'\0');
  if (units > 0) {
    MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), wide.data(), units);
  }
  return wide;
}

base::Error LastError() {
  const DWORD code = GetLastError();
  return base::Error::Fail(std::system_category().message(static_cast<int>(code)));
}

}  // namespace

base::Result<FilePtr> OpenForReading(const std::string& path) {
  FilePtr file(_wfopen(Wide(path).c_str(), L"rb"));
  if (!file) return base::Error::Fail(std::system_category().message(errno));
  return file;
}

base::Error SeekTo(std::FILE* file, uint64_t offset) {
  if (offset > static_cast<uint64_t>(INT64_MAX))
    return base::Error::Fail(std::system_category().message(EINVAL));
  if (_fseeki64(file, static_cast<__int64>(offset), SEEK_SET) != 0)
    return base::Error::Fail(std::system_category().message(errno));
  return {};
}

base::Result<PositionedFile> PositionedFile::Open(const std::string& path) {
  base::WinHandle handle(CreateFileW(Wide(path).c_str(), GENERIC_READ,
                                     FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                                     FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!handle) return LastError();
  LARGE_INTEGER size{};
  if (!GetFileSizeEx(handle.Get(), &size)) return LastError();
  return PositionedFile(reinterpret_cast<intptr_t>(handle.Take()),
                        static_cast<uint64_t>(size.QuadPart));
}

PositionedFile::~PositionedFile() {
  // kNoHandle is INVALID_HANDLE_VALUE, which the owner takes as none.
  const base::WinHandle owned(reinterpret_cast<HANDLE>(handle_));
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
    if (!ReadFile(reinterpret_cast<HANDLE>(handle_), data + done, piece, &got, &where)) {
      if (GetLastError() == ERROR_HANDLE_EOF) break;
      return LastError();
    }
    if (got == 0) break;
    done += got;
  }
  return done;
}

base::Result<bool> CreateNewFile(const std::string& path) {
  const base::WinHandle file(CreateFileW(Wide(path).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                         FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!file) {
    if (GetLastError() == ERROR_FILE_EXISTS) return false;
    return LastError();
  }
  return true;
}

base::Error RenameOver(const std::string& from, const std::string& to) {
  if (!MoveFileExW(Wide(from).c_str(), Wide(to).c_str(), MOVEFILE_REPLACE_EXISTING)) {
    return LastError();
  }
  return {};
}

void RemoveFile(const std::string& path) { DeleteFileW(Wide(path).c_str()); }

namespace {

std::string Narrow(const std::wstring& wide) {
  const int bytes = WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()),
                                        nullptr, 0, nullptr, nullptr);
  std::string utf8(static_cast<size_t>(bytes > 0 ? bytes : 0), '\0');
  if (bytes > 0) {
    WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()), utf8.data(), bytes,
                        nullptr, nullptr);
  }
  return utf8;
}

constexpr DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;
// A sweeper holds a file only while it removes it.
constexpr DWORD kSweepWaitMs = 10;
constexpr int kSweepWaitRounds = 3000;

}  // namespace

base::Result<bool> IsSpecialFile(const std::string& path) {
  // The link itself; devices ("NUL", "CON") open as files of another type.
  const base::WinHandle owned(
      CreateFileW(Wide(path).c_str(), FILE_READ_ATTRIBUTES, kShareAll, nullptr, OPEN_EXISTING,
                  FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
  const HANDLE file = owned.Get();
  if (!owned) {
    const DWORD code = GetLastError();
    if (code == ERROR_FILE_NOT_FOUND || code == ERROR_PATH_NOT_FOUND) return false;
    return LastError();
  }
  BY_HANDLE_FILE_INFORMATION info{};
  const bool disk = GetFileType(file) == FILE_TYPE_DISK;
  const bool known = disk && GetFileInformationByHandle(file, &info);
  if (!disk) return true;
  if (!known) return LastError();
  return (info.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT)) != 0;
}

base::Result<std::vector<std::string>> ListFolder(const std::string& path) {
  WIN32_FIND_DATAW data{};
  HANDLE find = FindFirstFileW((Wide(path) + L"\\*").c_str(), &data);
  if (find == INVALID_HANDLE_VALUE) return LastError();
  std::vector<std::string> names;
  do {
    const std::wstring name = data.cFileName;
    if (name != L"." && name != L"..") names.push_back(Narrow(name));
  } while (FindNextFileW(find, &data));
  FindClose(find);
  return names;
}

base::Result<FileStamp> StampOf(const std::string& path) {
  const base::WinHandle file(CreateFileW(Wide(path).c_str(), FILE_READ_ATTRIBUTES, kShareAll,
                                         nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS,
                                         nullptr));
  if (!file) return LastError();
  BY_HANDLE_FILE_INFORMATION info{};
  const bool known = GetFileInformationByHandle(file.Get(), &info);
  if (!known) return LastError();
  return base::StampOfInformation(info);
}

base::Result<FileLock> FileLock::Hold(const std::string& path) {
  // Reading only, sharing reads and writes: the muxer opens the file to
  // write it beside this handle.
  for (int round = 0;; ++round) {
    HANDLE file = CreateFileW(Wide(path).c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                              nullptr, OPEN_EXISTING, FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    if (file != INVALID_HANDLE_VALUE) return FileLock(reinterpret_cast<intptr_t>(file), path);
    if (GetLastError() != ERROR_SHARING_VIOLATION || round == kSweepWaitRounds) {
      return LastError();
    }
    Sleep(kSweepWaitMs);
  }
}

std::optional<FileLock> FileLock::TryTake(const std::string& path) {
  // May delete and refuses delete sharing: neither the holder nor another
  // sweeper can open the file meanwhile.
  HANDLE file = CreateFileW(Wide(path).c_str(), DELETE | FILE_READ_ATTRIBUTES,
                            FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                            FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
  if (file == INVALID_HANDLE_VALUE) return std::nullopt;
  FileLock lock(reinterpret_cast<intptr_t>(file), path);
  BY_HANDLE_FILE_INFORMATION info{};
  if (!GetFileInformationByHandle(file, &info) ||
      (info.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT)) != 0) {
    return std::nullopt;
  }
  return lock;
}

void FileLock::RemoveHeld() {
  if (handle_ == kNoHandle) return;
  // A sweeper's handle may delete, so nobody can take the file meanwhile;
  // the holder's own may not (the muxer could not open the file beside it)
  // and gives the lock up first.
  FILE_DISPOSITION_INFO disposition{};
  disposition.DeleteFile = TRUE;
  const bool removed = SetFileInformationByHandle(
      reinterpret_cast<HANDLE>(handle_), FileDispositionInfo, &disposition, sizeof disposition);
  Release();
  if (!removed) DeleteFileW(Wide(path_).c_str());
}

void FileLock::BeforeRename() { Release(); }

void FileLock::Release() {
  base::WinHandle(reinterpret_cast<HANDLE>(std::exchange(handle_, kNoHandle))).Close();
}

}  // namespace kd::kdffmpeg
