// launch_url.h - launch URLs: the build's scheme list, parsing and the offer
// to the process's launch handler.
//
// With the empty scheme list of this program the machinery is inert: nothing
// is registered, and only a reference without a scheme is accepted, to no
// effect, since no launch handler is set.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "base/error.h"

namespace kd::shell {

/// The command-line switch in front of a launch URL: a launch command line is
/// exactly the program, this switch and the URL.
inline constexpr std::string_view kLaunchSwitch = "--launch-url";

/// The build's URL schemes, separated by ","; empty in this program.
std::string_view urlSchemeList();

/// The list split at ","; the empty text gives one empty name.
std::vector<std::string> splitSchemes(std::string_view list);

/// One URL, taken apart.
struct parsedURL {
  std::string Scheme;  // lower case
  bool HasAuthority = false;
  std::string UserInfo;  // with its "@" when there is one
  std::string Host;
  std::string Port;
  std::string Path;
  bool HasQuery = false;
  std::string Query;
  bool HasFragment = false;
  std::string Fragment;

  std::string String() const;
};

/// A URL reference; a failure names what is wrong with it.
base::Result<parsedURL> parseURL(std::string_view u);

/// An event carrying one launch URL.
struct URLEvent {
  parsedURL URL;
};

/// Parses u, turns the host name into its Unicode form (from Punycode),
/// without the port, and parses the written-out URL again.
base::Result<URLEvent> newURLEvent(std::string_view u);

/// Offers a launch URL against the build's scheme list; true when accepted.
bool processURLEvent(std::string_view u);
/// The same against the given list.
bool processURLEvent(std::string_view u, std::string_view schemeList);

/// The process-wide launch handler; its answer false removes it. Unset at
/// start, and nothing in this program sets it.
using launchHandler = std::function<bool(const URLEvent&)>;
void setLaunchHandler(launchHandler h);

}  // namespace kd::shell
