// paths.h - the three conversion paths behind Convert, one per kind.
//
// Each takes the input, the output path, the aspect text and the enhance
// flag, and returns the conversion's result. Convert hands over the input it
// opened for recognition, at its first byte, so a recording is opened once;
// the forms taking a path open it themselves.
#pragma once

#include <string_view>

#include "base/error.h"
#include "base/file.h"

namespace kd::converter {

base::Error bvConvert(std::string_view input, std::string_view output, std::string_view aspect,
                      bool enhance);
base::Error bvConvert(base::File& input, std::string_view output, std::string_view aspect,
                      bool enhance);
base::Error xmeyeConvert(std::string_view input, std::string_view output, std::string_view aspect,
                         bool enhance);
base::Error xmeyeConvert(base::File& input, std::string_view output, std::string_view aspect,
                         bool enhance);
base::Error tdvrConvert(std::string_view input, std::string_view output, std::string_view aspect,
                        bool enhance);
base::Error tdvrConvert(base::File& input, std::string_view output, std::string_view aspect,
                        bool enhance);

}  // namespace kd::converter
