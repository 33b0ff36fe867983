// open_input.h - the path forms of the conversion steps: the recording
// opened as a regular file, then handed to the step's form for an open file.
#pragma once

#include <string_view>
#include <utility>

#include "base/file.h"

namespace kd::converter {

/// `step(file)` on the input opened with File::OpenRegular, or the failure
/// to open it.
template <typename Step>
auto withInput(std::string_view input, Step&& step) -> decltype(step(std::declval<base::File&>())) {
  base::Result<base::File> in = base::File::OpenRegular(input);
  if (!in) return in.error();
  return std::forward<Step>(step)(*in);
}

}  // namespace kd::converter
