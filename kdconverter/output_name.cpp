// output_name.cpp - the first free output name.
#include "kdconverter/output_name.h"
#include "base/filesystem.h"
#include "kdconverter/clean_path.h"
#include "kdconverter/file_status.h"
#include "kdconverter/runner.h"

namespace kd::app {

std::string pathKey(std::string_view path) {
  std::string key = upperCase(cleanPath(path));
  for (char& c : key) {
    if (c == '/') c = '\\';
  }
  return key;
}

outputNames::outputNames(const std::vector<std::string>& inputs) {
  for (const std::string& in : inputs) reserved_.insert(pathKey(in));
}

bool outputNames::taken(const std::string& path) const {
  // An existing file under the name is taken whatever names it: this covers
  // links and short names of the inputs too.
  return reserved_.contains(pathKey(path)) ||
         base::EntryKindOf(path).ok();  // a file, a folder or a link
}

std::string outputNames::next(std::string_view input, std::string_view outputDir) {
  const std::string first = outputPath(input, outputDir);
  std::string out = first;
  const std::string stem = first.substr(0, first.size() - 4);  // without ".mp4"
  for (int n = 1; taken(out); ++n) out = stem + " (" + std::to_string(n) + ").mp4";
  reserved_.insert(pathKey(out));
  return out;
}

}  // namespace kd::app
