// home_dir_windows.cpp - the home folder of Windows.
#include "kdconverter/home_dir.h"

namespace kd::app {

const char* const kHomeVariable = "USERPROFILE";

}  // namespace kd::app
