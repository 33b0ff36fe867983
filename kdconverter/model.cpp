// model.cpp - the file list rules.
#include "kdconverter/model.h"

#include <charconv>
#include <unordered_set>

#include "base/path.h"
#include "kdconverter/file_status.h"
#include "kdconverter/text.h"

namespace kd::app {

namespace {

// Indexed by the FileStatus value, so the order must follow the enum's 0..3.
constexpr TextSlot kStatusText[] = {TextSlot::WaitingState, TextSlot::ConvertingState,
                                    TextSlot::ReadyState,
                                    TextSlot::ErrorState};  // by FileStatus value

}  // namespace

// Any value outside 0..StatusError, such as -1 or 4, reads as the waiting text instead of indexing
// past the array.
std::string_view FileItem::statusText(const texts& t) const {
  const int value = Status;
  if (value < 0 || value > StatusError) return t[kStatusText[StatusWaiting]];
  return t[kStatusText[value]];
}

// Only the last extension counts and the comparison is exact after ASCII lower-casing, so
// "a.avi.txt" and "a.avi " are rejected.
bool acceptedExt(std::string_view path) {
  const std::string ext = base::AsciiLower(base::Extension(path));
  return ext == ".avi" || ext == ".rkd" || ext == ".mp4" || ext == ".h264" || ext == ".h265";
}

FileItem newFileItem(std::string_view path, std::string_view name) {
  FileItem item;
  item.Path = std::string(path);
  item.Name = std::string(name);
  // When stat fails, Size keeps its default 0.
  if (std::optional<fileStatus> st = statPath(path)) item.Size = st->size;
  return item;
}

// Seeded from the existing rows, so a path added in an earlier call is skipped. The match is byte
// for byte, so letter case counts.
void addFiles(std::vector<FileItem>& files, const std::vector<std::string>& paths) {
  std::unordered_set<std::string> listed;
  for (const FileItem& f : files) listed.insert(f.Path);
  for (const std::string& given : paths) {
    const std::string_view path = trimSpace(given);
    // The trimmed path is both the duplicate key and the stored Path.
    if (path.empty() || listed.contains(std::string(path))) continue;
    if (!acceptedExt(path)) continue;
    const std::optional<fileStatus> st = statPath(path);
    if (!st || st->isFolder) continue;
    files.push_back(newFileItem(path, base::BaseName(path)));
    // Recorded at once, so the same path given twice in one call is added once.
    listed.insert(std::string(path));
  }
}

bool removeSelected(std::vector<FileItem>& files, int& selected, bool running) {
  if (running) return false;
  if (selected < 0 || static_cast<size_t>(selected) >= files.size()) return false;
  files.erase(files.begin() + selected);
  // Removing the last row selects the new last row: 3 rows with 2 selected leaves 1. Removing the
  // only row leaves -1.
  if (static_cast<size_t>(selected) >= files.size()) selected = static_cast<int>(files.size()) - 1;
  return true;
}

// The loop picks the unit by integer division. 1048575/1024 = 1023 never enters it, so that size
// prints "1024.0 KB". For INT64_MAX it runs five times, giving divisor 2^60 and "8.0 EB".
std::string humanSize(int64_t n) {
  if (n < 1024) return std::to_string(n) + " B";
  int64_t divisor = 1024;
  int exp = 0;
  for (int64_t q = n / 1024; q >= 1024; q /= 1024) {
    divisor *= 1024;
    ++exp;
  }
  // to_chars rounds the exact binary value, so a true half goes to even on
  // every C runtime.
  char buf[32];
  const double value = static_cast<double>(n) / static_cast<double>(divisor);
  const auto res = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::fixed, 1);
  std::string out(buf, res.ptr);
  out += ' ';
  // exp is at most 5, since a 63-bit value allows at most five loop passes, so the index stays
  // inside "KMGTPE".
  out += "KMGTPE"[exp];
  out += 'B';
  return out;
}

}  // namespace kd::app
