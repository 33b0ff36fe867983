// log.h - when the application logs: only with KDDEBUG set.
#pragma once

namespace kd::app {

/// Whether KDDEBUG is set and not empty; looked up at every call.
bool debugLogging();

}  // namespace kd::app
