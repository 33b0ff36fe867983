// dialogs.cpp - the dialog scripts, the texts they are built from, and the
// choice between PowerShell and the system's own dialogs.
#include "kdconverter/dialogs.h"

#include "base/log.h"
#include "kdconverter/log.h"
#include "kdconverter/text.h"

namespace kd::app {

std::string escapePS(std::string_view text) {
  // PowerShell ends a single-quoted string at any of these; doubling one
  // gives it back literally.
  static constexpr std::string_view quotes[] = {"'", "\u2018", "\u2019", "\u201A", "\u201B"};
  std::string out;
  out.reserve(text.size());
  size_t i = 0;
  while (i < text.size()) {
    bool matched = false;
    for (std::string_view q : quotes) {
      if (text.substr(i).starts_with(q)) {
        out.append(q).append(q);
        i += q.size();
        matched = true;
        break;
      }
    }
    if (!matched) out += text[i++];
  }
  return out;
}

std::string openFileScript(std::string_view title) {
  std::string s =
      "[Console]::OutputEncoding = [Text.Encoding]::UTF8; Add-Type -AssemblyName "
      "System.Windows.Forms; $d = New-Object System.Windows.Forms.OpenFileDialog; $d.Multiselect "
      "= $true; $d.Title = '";
  s += escapePS(title);
  s += "'; ";
  s += "$d.Filter = '";
  s.append(kVideoFilterName).append("|").append(kVideoFilterPatterns).append("|");
  s.append(kAllFilterName).append("|").append(kAllFilterPatterns);
  s += "'; ";
  s += "if ($d.ShowDialog() -eq 'OK') { $d.FileNames -join \"`n\" }";
  return s;
}

std::string openFolderScript(std::string_view description, std::string_view initial) {
  std::string s =
      "[Console]::OutputEncoding = [Text.Encoding]::UTF8; Add-Type -AssemblyName "
      "System.Windows.Forms; $d = New-Object System.Windows.Forms.FolderBrowserDialog; "
      "$d.Description = '";
  s += escapePS(description);
  s += "'; ";
  if (!initial.empty()) {
    s += "$d.SelectedPath = '";
    s += escapePS(initial);
    s += "'; ";
  }
  s += "if ($d.ShowDialog() -eq 'OK') { $d.SelectedPath }";
  return s;
}

std::vector<std::string> splitLines(std::string_view text) {
  std::vector<std::string> lines;
  size_t start = 0;
  while (start <= text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    const std::string_view line = trimSpace(text.substr(start, end - start));
    if (!line.empty()) lines.emplace_back(line);
    start = end + 1;
  }
  return lines;
}

std::string windowsCommandLine(const std::vector<std::string>& args) {
  std::string line;
  for (const std::string& arg : args) {
    if (!line.empty()) line += ' ';
    if (!arg.empty() && arg.find_first_of(" \t\n\v\"") == std::string::npos) {
      line += arg;
      continue;
    }
    // Backslashes are literal unless they precede a quote: then each one
    // is doubled, and the quote escaped.
    line += '"';
    size_t backslashes = 0;
    for (char c : arg) {
      if (c == '\\') {
        ++backslashes;
        continue;
      }
      if (c == '"') {
        line.append(backslashes * 2 + 1, '\\');
      } else {
        line.append(backslashes, '\\');
      }
      backslashes = 0;
      line += c;
    }
    line.append(backslashes * 2, '\\');
    line += '"';
  }
  return line;
}

std::string powershellPath(std::string_view systemFolder) {
  std::string p(systemFolder);
  if (!p.empty() && p.back() != '\\' && p.back() != '/') p += '\\';
  return p + "WindowsPowerShell\\v1.0\\powershell.exe";
}

std::string withEndLine(std::string_view script) {
  std::string s(script);
  s += "; '";
  s += kScriptEndLine;
  s += "'";
  return s;
}

std::optional<std::string_view> scriptOutput(std::string_view output) {
  const std::string_view text = trimSpace(output);
  if (!text.ends_with(kScriptEndLine)) return std::nullopt;
  const std::string_view before = text.substr(0, text.size() - kScriptEndLine.size());
  // The end line is a line of its own, or the whole output.
  if (!before.empty() && before.back() != '\n') return std::nullopt;
  return before;
}

namespace {

// The script's output through PowerShell; none when PowerShell is missing,
// cannot be started, fails, or does not run the script to its end. Each of
// these sends this dialog and every later one of the run to the system's own.
std::optional<std::string> runThroughPowerShell(const std::string& script,
                                                powerShellStatus& powerShell,
                                                const dialogSystem& system) {
  if (powerShell.missing() || !system.powerShellPresent()) return std::nullopt;
  base::Result<std::string> r = system.runScript(withEndLine(script));
  std::string why;
  if (!r) {
    why = r.error().text();
  } else if (const std::optional<std::string_view> out = scriptOutput(*r)) {
    return std::string(*out);
  } else {
    why = "the script printed no end line";
  }
  powerShell.setMissing();
  if (debugLogging()) base::Log("PowerShell counts as missing: " + why);
  return std::nullopt;
}

}  // namespace

std::vector<std::string> openFileDialog(const std::string& title, const std::string& initialFolder,
                                        powerShellStatus& powerShell, const dialogSystem& system) {
  if (const std::optional<std::string> out =
          runThroughPowerShell(openFileScript(title), powerShell, system)) {
    return splitLines(*out);
  }
  return system.fileDialog(title, initialFolder);
}

std::string openFolderDialog(const std::string& description, const std::string& initial,
                             powerShellStatus& powerShell, const dialogSystem& system) {
  if (const std::optional<std::string> out =
          runThroughPowerShell(openFolderScript(description, initial), powerShell, system)) {
    return std::string(trimSpace(*out));
  }
  return system.folderDialog(description, initial);
}

}  // namespace kd::app
