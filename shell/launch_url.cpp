// launch_url.cpp - URL parsing and the launch handler.
#include "shell/launch_url.h"

#include <cstdint>
#include <mutex>

#include "base/path.h"
#include "shell/punycode.h"

namespace kd::shell {
namespace {

bool isAlpha(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool isDigit(char c) { return c >= '0' && c <= '9'; }
bool isHex(char c) { return isDigit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }

// Each '%' needs two hex digits after it, which are then skipped; a trailing "%4" fails, and the
// message quotes at most three characters from the '%'.
base::Error checkEscapes(std::string_view s) {
  for (size_t i = 0; i < s.size(); ++i) {
    if (s[i] != '%') continue;
    if (i + 2 >= s.size() || !isHex(s[i + 1]) || !isHex(s[i + 2])) {
      return base::Error::Fail("invalid URL escape \"" + std::string(s.substr(i, 3)) + "\"");
    }
    i += 2;
  }
  return {};
}

// The scheme, when the text starts with one; "" when it has none.
base::Result<std::string> takeScheme(std::string_view& rest) {
  for (size_t i = 0; i < rest.size(); ++i) {
    char c = rest[i];
    if (isAlpha(c)) continue;
    if (isDigit(c) || c == '+' || c == '-' || c == '.') {
      if (i == 0) return std::string();
      continue;
    }
    if (c == ':') {
      if (i == 0) return base::Error::Fail("missing protocol scheme");
      std::string scheme = base::AsciiLower(rest.substr(0, i));
      rest.remove_prefix(i + 1);
      return scheme;
    }
    return std::string();  // a character no scheme holds: a path
  }
  return std::string();
}

base::Error parseAuthority(std::string_view auth, parsedURL& url) {
  // The last '@' splits off the user info, which keeps its '@' so String writes it back unchanged.
  size_t at = auth.rfind('@');
  if (at != std::string_view::npos) {
    url.UserInfo = std::string(auth.substr(0, at + 1));
    auth.remove_prefix(at + 1);
  }
  std::string_view host = auth, port;
  // A bracketed host keeps its brackets and may only be followed by ':' and a port; any other host
  // splits at its last ':'. The port must be digits, possibly none, so "host:port" fails.
  if (!auth.empty() && auth[0] == '[') {
    size_t close = auth.find(']');
    if (close == std::string_view::npos) return base::Error::Fail("missing ']' in host");
    host = auth.substr(0, close + 1);
    std::string_view after = auth.substr(close + 1);
    if (!after.empty()) {
      if (after[0] != ':') {
        return base::Error::Fail("invalid port \"" + std::string(after) + "\" after host");
      }
      port = after.substr(1);
    }
  } else if (size_t colon = auth.rfind(':'); colon != std::string_view::npos) {
    host = auth.substr(0, colon);
    port = auth.substr(colon + 1);
  }
  for (char c : port) {
    if (!isDigit(c)) {
      return base::Error::Fail("invalid port \":" + std::string(port) + "\" after host");
    }
  }
  if (auto err = checkEscapes(host)) return err;
  url.Host = std::string(host);
  url.Port = std::string(port);
  return {};
}

// The process's launch handler with the mutex that guards it, built on first use by launch().
struct launchState {
  std::mutex mu;
  launchHandler handler;
};

launchState& launch() {
  static launchState s;
  return s;
}

}  // namespace

std::vector<std::string> splitSchemes(std::string_view list) {
  std::vector<std::string> names;
  size_t start = 0;
  for (;;) {
    size_t comma = list.find(',', start);
    // A substr length of npos takes the rest, so the last name is whatever follows the final
    // comma, possibly empty.
    names.emplace_back(list.substr(start, comma == std::string_view::npos ? comma : comma - start));
    if (comma == std::string_view::npos) return names;
    start = comma + 1;
  }
}

// The flags, not emptiness, decide whether "?" and "#" are written, so an empty query survives.
std::string parsedURL::String() const {
  std::string out;
  if (!Scheme.empty()) out += Scheme + ":";
  if (HasAuthority) {
    out += "//" + UserInfo + Host;
    if (!Port.empty()) out += ":" + Port;
  }
  out += Path;
  if (HasQuery) out += "?" + Query;
  if (HasFragment) out += "#" + Fragment;
  return out;
}

base::Result<parsedURL> parseURL(std::string_view u) {
  for (char c : u) {
    if (uint8_t(c) < 0x20 || c == 0x7F) {
      return base::Error::Fail("invalid control character in URL");
    }
  }
  parsedURL url;
  std::string_view rest = u;
  // The fragment is split off at the first '#' before anything else, so a '?' inside it is never
  // taken for the query.
  if (size_t hash = rest.find('#'); hash != std::string_view::npos) {
    url.HasFragment = true;
    url.Fragment = std::string(rest.substr(hash + 1));
    rest = rest.substr(0, hash);
  }
  base::Result<std::string> scheme = takeScheme(rest);
  if (!scheme) return scheme.error();
  url.Scheme = *scheme;
  if (size_t q = rest.find('?'); q != std::string_view::npos) {
    url.HasQuery = true;
    url.Query = std::string(rest.substr(q + 1));
    rest = rest.substr(0, q);
  }
  if (rest.starts_with("//")) {
    rest.remove_prefix(2);
    size_t slash = rest.find('/');
    // The authority runs to the first '/', which the path keeps; with no slash the path is empty.
    std::string_view auth = rest.substr(0, slash);
    rest = slash == std::string_view::npos ? std::string_view() : rest.substr(slash);
    url.HasAuthority = true;
    if (auto err = parseAuthority(auth, url)) return err;
  } else if (url.Scheme.empty()) {
    // Without a scheme a colon in the first segment would read as one.
    std::string_view first = rest.substr(0, rest.find('/'));
    if (first.find(':') != std::string_view::npos) {
      return base::Error::Fail("first path segment in URL cannot contain colon");
    }
  }
  // Only the path and the host are checked for escapes; query and fragment are kept as written.
  if (auto err = checkEscapes(rest)) return err;
  url.Path = std::string(rest);
  return url;
}

base::Result<URLEvent> newURLEvent(std::string_view u) {
  base::Result<parsedURL> url = parseURL(u);
  if (!url) return url.error();
  if (url->HasAuthority) {
    base::Result<std::string> host = unicodeHost(url->Host);
    if (!host) return host.error();
    url->Host = *host;
    url->Port.clear();
  }
  base::Result<parsedURL> again = parseURL(url->String());
  if (!again) return again.error();
  return URLEvent{*again};
}

bool processURLEvent(std::string_view u) { return processURLEvent(u, urlSchemeList()); }

bool processURLEvent(std::string_view u, std::string_view schemeList) {
  if (u.empty()) return false;
  base::Result<URLEvent> e = newURLEvent(u);
  if (!e) return false;
  // Names are lower-cased before comparing, so case is ignored; an empty list has one empty name,
  // which matches exactly a reference without a scheme.
  for (const std::string& name : splitSchemes(schemeList)) {
    // Parsed schemes are ASCII and lower case.
    if (base::AsciiLower(name) != e->URL.Scheme) continue;
    launchState& s = launch();
    launchHandler h;
    {
      std::lock_guard lock(s.mu);
      h = s.handler;
    }
    // Called without the lock: the handler may set another one.
    if (h && !h(*e)) setLaunchHandler(nullptr);
    return true;
  }
  return false;
}

void setLaunchHandler(launchHandler h) {
  launchState& s = launch();
  std::lock_guard lock(s.mu);
  s.handler = std::move(h);
}

}  // namespace kd::shell
