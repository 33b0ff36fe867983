// paths.h - the three conversion paths behind Convert, one per kind.
//
// Each takes the input path, the output path, the aspect text and the
// enhance flag, and returns the conversion's result.
#pragma once

#include <string_view>

#include "base/error.h"

namespace kd::converter {

base::Error bvConvert(std::string_view input, std::string_view output, std::string_view aspect,
                      bool enhance);
base::Error xmeyeConvert(std::string_view input, std::string_view output, std::string_view aspect,
                         bool enhance);
base::Error tdvrConvert(std::string_view input, std::string_view output, std::string_view aspect,
                        bool enhance);

}  // namespace kd::converter
