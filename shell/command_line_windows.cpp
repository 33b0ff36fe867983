// command_line_windows.cpp - splitting the process's command line.
#include "shell/command_line_windows.h"

#include <windows.h>

#include "base/utf.h"
#include "shell/app.h"

namespace kd::shell {
namespace {
bool blank(wchar_t c) { return c == L' ' || c == L'\t'; }
}  // namespace

std::vector<std::string> splitCommandLine(std::wstring_view line) {
  std::vector<std::string> args;
  size_t i = 0;
  // The program: quotes only group, backslashes are plain.
  std::wstring program;
  // A quoted program ends at its closing quote; with none, substr with the npos length takes the
  // rest of the line and i moves to its end.
  if (i < line.size() && line[i] == L'"') {
    size_t close = line.find(L'"', i + 1);
    program = line.substr(i + 1, close == std::wstring_view::npos ? close : close - i - 1);
    i = close == std::wstring_view::npos ? line.size() : close + 1;
  }
  while (i < line.size() && !blank(line[i])) program += line[i++];
  // The program is always pushed, even when empty, so an empty line yields one empty argument.
  args.push_back(base::WideToUtf8(program));
  for (;;) {
    while (i < line.size() && blank(line[i])) ++i;
    if (i >= line.size()) return args;
    std::wstring arg;
    bool quoted = false;
    while (i < line.size() && (quoted || !blank(line[i]))) {
      // Backslashes are counted first, because what they mean depends on whether a quote follows
      // them.
      size_t slashes = 0;
      while (i < line.size() && line[i] == L'\\') {
        ++slashes;
        ++i;
      }
      if (i < line.size() && line[i] == L'"') {
        // Before a quote, each pair of backslashes gives one backslash and an odd one left over
        // makes the quote literal: a\\\"b has three, giving one backslash and a quote.
        arg.append(slashes / 2, L'\\');
        if (slashes % 2 == 1) {
          arg += L'"';
        } else if (quoted && i + 1 < line.size() && line[i + 1] == L'"') {
          arg += L'"';  // "" inside quotes is one quote
          ++i;
        } else {
          quoted = !quoted;
        }
        ++i;
      } else {
        arg.append(slashes, L'\\');
        // With no quote after them, the backslashes stay as they are; the guard stops at the end
        // or at a blank outside quotes, which ends the argument.
        if (i < line.size() && (quoted || !blank(line[i]))) arg += line[i++];
      }
    }
    args.push_back(base::WideToUtf8(arg));
  }
}

std::vector<std::string> commandLine() { return splitCommandLine(GetCommandLineW()); }

}  // namespace kd::shell
