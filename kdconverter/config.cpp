// config.cpp - reading and writing the settings file.
#include "kdconverter/config.h"

#include <array>
#include <cstdint>
#include <span>
#include <vector>

#include "base/environment.h"
#include "base/file.h"
#include "base/filesystem.h"
#include "base/path.h"
#include "kdconverter/clean_path.h"
#include "kdconverter/home_dir.h"
#include "kdconverter/text.h"

namespace kd::app {

namespace {

// configPath joins this name to the executable's folder.
constexpr std::string_view kFileName = "config.ini";
// A line and its line feed must fit in this many bytes.
constexpr size_t kMaxLine = 65536;
// A line can cross the edge of a read chunk; the part read so far waits in pending until its line
// feed arrives.
constexpr size_t kReadChunk = 16384;

// Only these six spellings are true; anything else, including "yes", "on" and an empty value, is
// false.
bool parseBool(std::string_view v) {
  return v == "1" || v == "t" || v == "T" || v == "TRUE" || v == "true" || v == "True";
}

// Strips one trailing CR so CRLF files read like LF files. Keys are case-sensitive and split at
// the first '=', so a value may hold further '='. A later line overrides an earlier one, and
// section lines scope nothing.
void applyLine(settings& s, std::string_view raw) {
  if (!raw.empty() && raw.back() == '\r') raw.remove_suffix(1);
  const std::string_view line = trimSpace(raw);
  if (line.empty() || line[0] == '#' || line[0] == ';' || line[0] == '[') return;
  const size_t eq = line.find('=');
  if (eq == std::string_view::npos) return;
  const std::string_view key = trimSpace(line.substr(0, eq));
  const std::string_view value = trimSpace(line.substr(eq + 1));
  if (key == "lang") {
    // Any value other than exactly "en" gives Russian, so "EN" does too.
    s.lang = value == "en" ? LangEN : LangRU;
  } else if (key == "dark") {
    s.dark = parseBool(value);
  } else if (key == "filter_g711") {
    s.filterG711 = parseBool(value);
  } else if (key == "aspect") {
    // An unknown aspect resets the value to "" instead of keeping an earlier one.
    s.aspect = (value == "4:3" || value == "16:9") ? std::string(value) : std::string();
  } else if (key == "output_dir") {
    // An empty value keeps the earlier or default folder.
    if (!value.empty()) s.outputDir = std::string(value);
  }
}

}  // namespace

std::string configPath() {
  base::Result<std::string> exe = base::ExecutablePath();
  // Without the executable's path, the bare name is relative to the current folder.
  if (!exe || exe->empty()) return std::string(kFileName);
  return joinAndClean(base::DirName(*exe), kFileName);
}

std::string defaultVideoDir() {
  const std::optional<std::string> home = base::GetEnv(kHomeVariable);
  if (!home || home->empty()) return {};
  return joinAndClean(*home, "Videos");
}

settings loadConfig() { return loadConfigFrom(configPath()); }

settings loadConfigFrom(std::string_view path) {
  settings s;
  // Set before the file is opened, so a missing file still yields the Videos folder.
  s.outputDir = defaultVideoDir();
  base::Result<base::File> file = base::File::Open(path);
  if (!file) return s;
  std::string pending;  // the line being read, without its line feed yet
  std::array<uint8_t, kReadChunk> chunk;
  for (;;) {
    base::Result<size_t> n = file->Read(chunk);
    // Lines applied so far stay; a partial line in pending is dropped.
    if (!n) return s;  // a read error keeps what was read
    if (*n == 0) break;
    std::string_view data(reinterpret_cast<const char*>(chunk.data()), *n);
    while (!data.empty()) {
      const size_t lf = data.find('\n');
      const size_t take = lf == std::string_view::npos ? data.size() : lf;
      // The check counts the line feed. A 65535-byte line plus its LF is 65536 and fits. A
      // 65536-byte line stops the reading, so it and every later line are lost.
      if (pending.size() + take + 1 > kMaxLine) return s;
      pending.append(data.substr(0, take));
      if (lf == std::string_view::npos) break;
      applyLine(s, pending);
      pending.clear();
      data.remove_prefix(lf + 1);
    }
  }
  // Applies a last line that has no line feed.
  if (!pending.empty()) applyLine(s, pending);
  return s;
}

base::Error saveConfig(Lang lang, bool dark, std::string_view aspect, bool filterG711,
                       std::string_view outputDir) {
  return saveConfigTo(configPath(), lang, dark, aspect, filterG711, outputDir);
}

base::Error saveConfigTo(std::string_view path, Lang lang, bool dark, std::string_view aspect,
                         bool filterG711, std::string_view outputDir) {
  // Values are written as given. Any Lang other than LangEN is written as ru.
  std::string text = "[kdconverter]\n";
  text += lang == LangEN ? "lang=en\n" : "lang=ru\n";
  text += dark ? "dark=true\n" : "dark=false\n";
  text += "aspect=";
  text += aspect;
  text += '\n';
  text += filterG711 ? "filter_g711=true\n" : "filter_g711=false\n";
  text += "output_dir=";
  text += outputDir;
  text += '\n';
  // kTruncate replaces the whole old content. The result of Close is returned, so a failure there
  // is reported as well.
  base::Result<base::File> file = base::File::Create(path, base::CreateMode::kTruncate);
  if (!file) return file.error();
  const auto* bytes = reinterpret_cast<const uint8_t*>(text.data());
  if (auto err = file->Write(std::span<const uint8_t>(bytes, text.size()))) return err;
  return file->Close();
}

// Trims, turns '/' into '\', and splits on '\' while dropping empty parts. With at most two parts
// it returns the converted text whole, trailing separator included. Otherwise it keeps the last
// two parts: "C:\Users\me\Videos" has the parts C:, Users, me, Videos and gives "…\me\Videos".
std::string shortenPath(std::string_view folder, std::string_view placeholder) {
  const std::string_view trimmed = trimSpace(folder);
  if (trimmed.empty()) return std::string(placeholder);
  std::string text(trimmed);
  for (char& c : text) {
    if (c == '/') c = '\\';
  }
  std::vector<std::string_view> parts;
  std::string_view rest = text;
  while (!rest.empty()) {
    const size_t cut = rest.find('\\');
    const std::string_view part = rest.substr(0, cut);
    if (!part.empty()) parts.push_back(part);
    if (cut == std::string_view::npos) break;
    rest.remove_prefix(cut + 1);
  }
  if (parts.size() <= 2) return text;
  std::string out = "…\\";
  out += parts[parts.size() - 2];
  out += '\\';
  out += parts.back();
  return out;
}

}  // namespace kd::app
