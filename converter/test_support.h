// test_support.h - a private world for engine tests: a temporary folder of
// their own (checked empty after every case), a work folder with a Cyrillic
// name, and the recording conversion double.
#pragma once

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <string_view>

#include "tests/fixtures/recordings.h"
#include "tests/support/scratch_dir.h"

namespace kd::base {
inline void PrintTo(const Error& err, std::ostream* out) {
  *out << (err ? "failure \"" + err.text() + "\"" : std::string("success"));
}
}  // namespace kd::base

namespace kd::converter::testing {

/// A build-tree path as this process can open it.
std::string HostPath(std::string_view buildPath);

class EngineTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  /// Writes `bytes` to a file of that name in the work folder.
  std::string Write(std::string_view name, const fixtures::Bytes& bytes);
  std::string WorkPath(std::string_view name) const;
  /// The arguments of the last library call, and the files it was given.
  std::map<std::string, std::string> Record() const;
  fixtures::Bytes RecordedVideo() const;
  fixtures::Bytes RecordedAudio() const;
  /// The names left in the temporary folder.
  std::vector<std::string> TempLeftovers() const;

  test_support::ScratchDir scratch_{"kd-engine-test-"};
  std::string root_ = scratch_.path();  // everything of this case
  std::string temp_;                    // the system's temporary folder for the case
  std::string work_;                    // inputs and outputs
  std::string record_;                  // written by the recording double
};

}  // namespace kd::converter::testing
