// output_name.h - the names a run writes its MP4 files under.
//
// No conversion may write over a file that exists, a listed input or an
// earlier output of the same run: two rows whose names differ only in their
// extension or folder, or an ".mp4" converted in its own folder, would
// otherwise replace each other or the recording itself.
#pragma once

#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace kd::app {

/// The text by which Windows tells two paths apart: cleaned, with "\"
/// separators, every letter upper-cased in every script.
std::string pathKey(std::string_view path);

/// Upper-cases each code point as the system's file names compare.
std::string upperCase(std::string_view text);

/// The output names of one run.
class outputNames {
 public:
  /// Every listed input is reserved from the start.
  explicit outputNames(const std::vector<std::string>& inputs);

  /// `outputPath` of the input, or the first of "<name> (1).mp4",
  /// "<name> (2).mp4", … that names no existing file, no listed input and no
  /// earlier output of this run. The name is then reserved.
  std::string next(std::string_view input, std::string_view outputDir);

 private:
  bool taken(const std::string& path) const;

  std::set<std::string> reserved_;  // pathKey of inputs and outputs
};

}  // namespace kd::app
