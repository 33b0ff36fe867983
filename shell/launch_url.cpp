// launch_url.cpp - URL parsing, Punycode hosts and the launch handler.
#include "shell/launch_url.h"

#include <cstdint>
#include <mutex>

#include "base/path.h"
#include "base/utf.h"

namespace kd::shell {
namespace {

bool isAlpha(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool isDigit(char c) { return c >= '0' && c <= '9'; }
bool isHex(char c) { return isDigit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }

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
  size_t at = auth.rfind('@');
  if (at != std::string_view::npos) {
    url.UserInfo = std::string(auth.substr(0, at + 1));
    auth.remove_prefix(at + 1);
  }
  std::string_view host = auth, port;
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

// The Unicode form of a host name, label by label.
base::Result<std::string> unicodeHost(std::string_view host) {
  if (!host.empty() && host[0] == '[') return std::string(host);
  std::string out;
  size_t start = 0;
  for (;;) {
    size_t dot = host.find('.', start);
    std::string_view label = host.substr(start, dot == std::string_view::npos ? dot : dot - start);
    if (label.size() >= 4 && base::AsciiLower(label.substr(0, 4)) == "xn--") {
      base::Result<std::string> decoded = decodePunycode(label.substr(4));
      if (!decoded) return base::Error::Fail("idna: invalid label \"" + std::string(label) + "\"");
      out += *decoded;
    } else {
      out += label;
    }
    if (dot == std::string_view::npos) break;
    out += '.';
    start = dot + 1;
  }
  return out;
}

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
    names.emplace_back(list.substr(start, comma == std::string_view::npos ? comma : comma - start));
    if (comma == std::string_view::npos) return names;
    start = comma + 1;
  }
}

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

base::Result<std::string> decodePunycode(std::string_view input) {
  constexpr uint32_t base = 36, tmin = 1, tmax = 26, skew = 38, damp = 700;
  auto fail = [] { return base::Error::Fail("invalid Punycode"); };
  auto adapt = [&](uint32_t delta, uint32_t points, bool first) {
    delta = first ? delta / damp : delta / 2;
    delta += delta / points;
    uint32_t k = 0;
    while (delta > ((base - tmin) * tmax) / 2) {
      delta /= base - tmin;
      k += base;
    }
    return k + (base - tmin + 1) * delta / (delta + skew);
  };
  std::u32string out;
  size_t b = input.rfind('-');
  size_t pos = 0;
  if (b != std::string_view::npos) {
    for (size_t i = 0; i < b; ++i) {
      if (uint8_t(input[i]) >= 0x80) return fail();
      out.push_back(char32_t(input[i]));
    }
    pos = b + 1;
  }
  uint32_t n = 128, i = 0, bias = 72;
  while (pos < input.size()) {
    uint32_t oldi = i, w = 1;
    for (uint32_t k = base;; k += base) {
      if (pos >= input.size()) return fail();
      char c = input[pos++];
      uint32_t digit;
      if (isDigit(c)) {
        digit = uint32_t(c - '0') + 26;
      } else if (c >= 'a' && c <= 'z') {
        digit = uint32_t(c - 'a');
      } else if (c >= 'A' && c <= 'Z') {
        digit = uint32_t(c - 'A');
      } else {
        return fail();
      }
      if (digit > (UINT32_MAX - i) / w) return fail();
      i += digit * w;
      uint32_t t = k <= bias ? tmin : (k >= bias + tmax ? tmax : k - bias);
      if (digit < t) break;
      if (w > UINT32_MAX / (base - t)) return fail();
      w *= base - t;
    }
    uint32_t points = uint32_t(out.size()) + 1;
    bias = adapt(i - oldi, points, oldi == 0);
    if (i / points > UINT32_MAX - n) return fail();
    n += i / points;
    i %= points;
    if (n > 0x10FFFF || (n >= 0xD800 && n <= 0xDFFF)) return fail();
    out.insert(out.begin() + i, char32_t(n));
    ++i;
  }
  std::u16string units;
  for (char32_t c : out) {
    if (c >= 0x10000) {
      units.push_back(char16_t(0xD800 + ((c - 0x10000) >> 10)));
      units.push_back(char16_t(0xDC00 + ((c - 0x10000) & 0x3FF)));
    } else {
      units.push_back(char16_t(c));
    }
  }
  return base::Utf16ToUtf8(units);
}

}  // namespace kd::shell
