// config.h - the settings file "config.ini" beside the executable.
//
// The file is a section line and five key=value lines. Reading never fails:
// what cannot be read keeps its default. Writing replaces the whole file,
// so comments and unknown keys of a hand-edited file are not kept.
#pragma once

#include <string>
#include <string_view>

#include "base/error.h"
#include "kdconverter/i18n.h"

namespace kd::app {

struct settings {
  Lang lang = LangRU;
  bool dark = false;
  std::string aspect;  // "", "4:3" or "16:9"
  bool filterG711 = false;
  std::string outputDir;  // empty: beside each input
};

/// "config.ini" in the executable's folder; the bare name when the
/// executable's path is unknown.
std::string configPath();

/// The user's home folder joined with "Videos"; "" without a home folder.
std::string defaultVideoDir();

/// The settings from `configPath()`, over the defaults.
settings loadConfig();
/// The settings from the file at `path`, over the defaults.
settings loadConfigFrom(std::string_view path);

/// Writes the six lines as the whole new content of `configPath()`.
base::Error saveConfig(Lang lang, bool dark, std::string_view aspect, bool filterG711,
                       std::string_view outputDir);
base::Error saveConfigTo(std::string_view path, Lang lang, bool dark, std::string_view aspect,
                         bool filterG711, std::string_view outputDir);

/// The folder as the menu shows it: `placeholder` when empty, else with "\"
/// separators, cut to "…\<second-last>\<last>" when it has more than two parts.
std::string shortenPath(std::string_view folder, std::string_view placeholder);

}  // namespace kd::app
