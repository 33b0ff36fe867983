// url_scheme_list.cpp - the build's URL-scheme list. Compiled into each
// program, so a test program may carry a list of its own.
#include "shell/launch_url.h"

#ifndef KD_URL_SCHEMES
#define KD_URL_SCHEMES ""
#endif

namespace kd::shell {

std::string_view urlSchemeList() { return KD_URL_SCHEMES; }

}  // namespace kd::shell
