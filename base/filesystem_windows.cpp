// filesystem_windows.cpp - folders and places on Windows, by UTF-16 names.
#include <windows.h>

#include <memory>

#include "base/filesystem.h"
#include "base/handle_windows.h"
#include "base/os_error.h"
#include "base/path.h"
#include "base/utf.h"

namespace kd::base {

namespace {

// Lets unique_ptr close a find handle with FindClose on every return from ListDirectory.
struct FindCloser {
  void operator()(HANDLE handle) const { FindClose(handle); }
};
using FindHandle = std::unique_ptr<void, FindCloser>;

}  // namespace

// Windows folders have no permission bits; 0755 has nothing to map to.
Error MakeDirectory(std::string_view path, bool* alreadyExists) {
  *alreadyExists = false;
  if (CreateDirectoryW(Utf8ToWide(path).c_str(), nullptr)) return {};
  // The code is read at once; only ERROR_ALREADY_EXISTS sets alreadyExists.
  const DWORD code = GetLastError();
  *alreadyExists = code == ERROR_ALREADY_EXISTS;
  return PathError("mkdir", path, code);
}

bool IsDirectory(std::string_view path) {
  const DWORD attributes = GetFileAttributesW(Utf8ToWide(path).c_str());
  // A failed lookup (INVALID_FILE_ATTRIBUTES) counts as no folder.
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

Error RemoveFile(std::string_view path) {
  if (!DeleteFileW(Utf8ToWide(path).c_str())) return PathError("remove", path, GetLastError());
  return {};
}

Error RemoveEmptyDirectory(std::string_view path) {
  if (!RemoveDirectoryW(Utf8ToWide(path).c_str())) {
    return PathError("remove", path, GetLastError());
  }
  return {};
}

Result<PathKind> PathKindOf(std::string_view path, const PathLook& look) {
  // The failure name is chosen once, so every failure below uses the caller's name or "stat
  // <path>".
  const FailureName failure = look.as.value_or(FailureName{"stat", path});
  // The link itself, not its target; devices ("NUL", "CON") open as files
  // of another type.
  const WinHandle owned(
      CreateFileW(Utf8ToWide(path).c_str(), FILE_READ_ATTRIBUTES,
                  FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                  FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
  const HANDLE handle = owned.Get();
  if (!owned) {
    const DWORD code = GetLastError();
    // Both not-found codes read as kMissing. A file in place of a folder also gives
    // ERROR_PATH_NOT_FOUND, so fileInTheWayFails changes nothing here.
    if (code == ERROR_FILE_NOT_FOUND || code == ERROR_PATH_NOT_FOUND) return PathKind::kMissing;
    return PathError(failure, code);
  }
  BY_HANDLE_FILE_INFORMATION info{};
  // Only a disk file is asked for its information; a device or pipe answers kOther.
  const bool disk = GetFileType(handle) == FILE_TYPE_DISK;
  const bool known = disk && GetFileInformationByHandle(handle, &info);
  // The code matters only when the information call failed, and it is read right after that call.
  const DWORD code = GetLastError();
  if (!disk) return PathKind::kOther;
  if (!known) return PathError(failure, code);
  // A folder or a reparse point (link or junction) counts as kOther, since a written file would
  // take its place.
  const DWORD notPlain = FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT;
  return (info.dwFileAttributes & notPlain) != 0 ? PathKind::kOther : PathKind::kRegular;
}

Result<std::vector<std::string>> ListDirectory(std::string_view path) {
  WIN32_FIND_DATAW data{};
  const std::wstring pattern = Utf8ToWide(JoinPath(path, "*"));
  FindHandle find(FindFirstFileW(pattern.c_str(), &data));
  // FindFirstFileW signals failure with INVALID_HANDLE_VALUE, not null, so the unique_ptr lets it
  // go rather than pass it to FindClose.
  if (find.get() == INVALID_HANDLE_VALUE) {
    find.release();
    return PathError("open", path, GetLastError());
  }
  std::vector<std::string> names;
  // A do-while loop, because FindFirstFileW already filled data with the first entry.
  do {
    const std::wstring_view name = data.cFileName;
    if (name != L"." && name != L"..") names.push_back(WideToUtf8(name));
  } while (FindNextFileW(find.get(), &data));
  return names;
}

Result<EntryKind> EntryKindOf(std::string_view path) {
  const DWORD attributes = GetFileAttributesW(Utf8ToWide(path).c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) return PathError("remove", path, GetLastError());
  // Anything without the directory bit is a file, removed with DeleteFileW.
  if ((attributes & FILE_ATTRIBUTE_DIRECTORY) == 0) return EntryKind::kFile;
  // A reparse point (link or junction) is removed itself, never entered.
  if ((attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0) return EntryKind::kFolderLink;
  return EntryKind::kFolder;
}

std::string TempDirectory() {
  wchar_t buffer[MAX_PATH + 2];
  // GetTempPathW returns the length without the terminating zero, or the size it needs when the
  // buffer is too small; 0 and any too-large value both give ".".
  const DWORD length = GetTempPathW(MAX_PATH + 1, buffer);
  if (length == 0 || length > MAX_PATH + 1) return ".";
  std::wstring dir(buffer, length);
  while (dir.size() > 3 && (dir.back() == L'\\' || dir.back() == L'/')) dir.pop_back();
  return WideToUtf8(dir);
}

Result<std::string> ExecutablePath() {
  std::wstring buffer(MAX_PATH, L'\0');
  for (;;) {
    const DWORD length =
        GetModuleFileNameW(nullptr, buffer.data(), static_cast<DWORD>(buffer.size()));
    if (length == 0) return Error::Fail("GetModuleFileName: " + SystemErrorText(GetLastError()));
    // GetModuleFileNameW fills the whole buffer when the path is cut short. The buffer then
    // doubles and the call repeats, so paths longer than MAX_PATH come back whole.
    if (length < buffer.size()) {
      buffer.resize(length);
      return WideToUtf8(buffer);
    }
    buffer.resize(buffer.size() * 2);
  }
}

}  // namespace kd::base
