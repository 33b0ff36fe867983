// home_dir.h - where the user's home folder is named.
#pragma once

namespace kd::app {

/// The environment variable holding the home folder: USERPROFILE on
/// Windows, HOME elsewhere.
extern const char* const kHomeVariable;

}  // namespace kd::app
