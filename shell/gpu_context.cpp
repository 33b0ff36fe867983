// gpu_context.cpp - the back-end registry and the device-lost error.
#include "shell/gpu_context.h"

#include <string>

namespace kd::shell {

std::vector<gpuAPI>& gpuAPIs() {
  static std::vector<gpuAPI> apis;
  return apis;
}

const base::Error& ErrDeviceLost() {
  static const base::Error err = ui::DeviceLostError();
  return err;
}

base::Error WrapError(std::string_view context, const base::Error& inner) {
  return base::Error::Fail(std::string(context) + ": " + inner.text(), inner.kind());
}

}  // namespace kd::shell
