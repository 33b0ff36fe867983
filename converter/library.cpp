// library.cpp - the engine's side of the conversion library.
#include "converter/library.h"

#include <optional>

#include "base/environment.h"
#include "base/filesystem.h"
#include "base/path.h"
#include "converter/kd_bridge.h"

namespace kd::converter {

namespace {

#ifdef _WIN32
// The extension test ignores case only where this flag is true: "APP.EXE" gives ".exe" and so
// ffmpeg.dll on Windows, but ffmpeg.so elsewhere.
constexpr bool kFileNamesIgnoreCase = true;
#else
constexpr bool kFileNamesIgnoreCase = false;
#endif

// Set after the first successful load, never cleared: the library stays.
bool libraryLoaded = false;

// A NUL-terminated copy for one call, or null for an empty text.
std::optional<std::string> optionalText(std::string_view text) {
  // An empty view becomes no text at all, so the library is handed null rather than a pointer to
  // "".
  if (text.empty()) return std::nullopt;
  return std::string(text);
}

// The pointer lives only as long as the optional it points into, so callers keep both optionals
// alive until kd_call returns.
const char* pointerOf(const std::optional<std::string>& text) {
  return text ? text->c_str() : nullptr;
}

}  // namespace

std::string libraryFileName(std::string_view executablePath) {
  std::string extension(base::Extension(executablePath));
  if (kFileNamesIgnoreCase) extension = base::AsciiLower(extension);
  return extension == ".exe" ? "ffmpeg.dll" : "ffmpeg.so";
}

base::Error loadKDFFmpeg() {
  // Once loaded, nothing is read again, not even KDFFMPEG_PATH; a failed load leaves the flag
  // false, so the next call searches afresh.
  if (libraryLoaded) return {};
  base::Result<std::string> executable = base::ExecutablePath();
  const std::string name = executable ? libraryFileName(*executable) : "ffmpeg.so";
  std::string path;
  // A non-empty KDFFMPEG_PATH is used exactly as given; an empty one is treated as unset.
  if (std::optional<std::string> configured = base::GetEnv("KDFFMPEG_PATH");
      configured && !configured->empty()) {
    path = std::move(*configured);
  } else if (!executable) {
    // Reached only with no override and no known executable path, so there is nowhere to look.
    return executable.error();
  } else {
    path = base::JoinPath(base::DirName(*executable), name);
  }
  // Both failure codes of kd_load, no library and no required entry, give the same message quoting
  // the path tried.
  if (kd_load(path.c_str()) != 0) return base::Error::Fail("cannot load " + path);
  libraryLoaded = true;
  return {};
}

base::Error kdConvert(std::string_view videoPath, int videoCodec, double frameRate,
                      std::string_view audioPath, int audioCodec, int sampleRate, int channels,
                      bool enhance, std::string_view aspect, std::string_view outputPath) {
  // Each conversion makes sure the library is loaded first.
  if (auto err = loadKDFFmpeg()) return err;
  // Copies into strings give the NUL-terminated text the C bridge needs, which a string_view does
  // not promise.
  const std::string video(videoPath);
  const std::string output(outputPath);
  const std::optional<std::string> audio = optionalText(audioPath);
  const std::optional<std::string> aspectText = optionalText(aspect);
  const int result =
      kd_call(video.c_str(), videoCodec, frameRate, pointerOf(audio), audioCodec, sampleRate,
              channels, enhance ? 1 : 0, pointerOf(aspectText), output.c_str());
  if (result >= 0) return {};
  // The text belongs to the library; copy it before anything else runs.
  const char* text = kd_last_error();
  // A null text from the library becomes an empty message.
  return base::Error::Fail(text != nullptr ? std::string(text) : std::string());
}

}  // namespace kd::converter
