// home_dir_posix.cpp - the home folder of POSIX systems.
#include "kdconverter/home_dir.h"

namespace kd::app {

const char* const kHomeVariable = "HOME";

}  // namespace kd::app
