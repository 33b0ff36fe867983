// log.cpp - the KDDEBUG switch of the application's log lines.
#include "kdconverter/log.h"

#include "base/environment.h"

namespace kd::app {

bool debugLogging() {
  const std::optional<std::string> v = base::GetEnv("KDDEBUG");
  return v && !v->empty();
}

}  // namespace kd::app
