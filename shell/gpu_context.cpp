// gpu_context.cpp - the back-end registry and the device-lost error.
#include "shell/gpu_context.h"

#include <string>

namespace kd::shell {
namespace {
constexpr std::string_view kDeviceLost = "GPU device lost";
constexpr std::string_view kWrappedDeviceLost = ": GPU device lost";
}  // namespace

std::vector<gpuAPI>& gpuAPIs() {
  static std::vector<gpuAPI> apis;
  return apis;
}

const base::Error& ErrDeviceLost() {
  static const base::Error err = ui::DeviceLostError();
  return err;
}

base::Error WrapError(std::string_view context, const base::Error& inner) {
  return base::Error::Fail(std::string(context) + ": " + inner.text());
}

// Errors carry only their text, so identity is the exact text, bare or at the
// end of a wrapping chain.
bool IsDeviceLost(const base::Error& err) {
  if (!err) return false;
  std::string_view text = err.text();
  return text == kDeviceLost || text.ends_with(kWrappedDeviceLost);
}

}  // namespace kd::shell
