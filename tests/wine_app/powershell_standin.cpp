// powershell_standin.cpp - stands in for powershell.exe in the test prefix:
// records the arguments it is given and prints the paths the test scripted.
//
// KD_PS_LOG names the file that each run appends its arguments to, one a
// line, then a line "--end--". KD_PS_REPLY names the file whose bytes are
// printed as the script's output, after KD_PS_DELAY_MS milliseconds (0), as
// a dialog a user takes a while with, and for as long as the file that
// KD_PS_HOLD names is there (a minute at most), so a test can act while the
// dialog is surely open; KD_PS_STATUS is the exit status (0).
// A script that ends by printing the end line gets that line after the
// reply, as PowerShell would print it.
#include <windows.h>
// After windows.h.
#include <shellapi.h>

#include <fcntl.h>
#include <io.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>

#include "base/utf.h"
#include "kdconverter/dialogs.h"

namespace {

std::wstring env(const wchar_t* name) {
  wchar_t buf[32768];
  const DWORD n = GetEnvironmentVariableW(name, buf, 32768);
  if (n == 0 || n >= 32768) return {};
  return std::wstring(buf, n);
}

}  // namespace

int main() {
  int argc = 0;
  LPWSTR* argv = CommandLineToArgvW(GetCommandLineW(), &argc);
  std::string script;
  if (argv != nullptr && argc > 1) script = kd::base::WideToUtf8(argv[argc - 1]);
  if (const std::wstring log = env(L"KD_PS_LOG"); !log.empty() && argv != nullptr) {
    std::ofstream out(log.c_str(), std::ios::binary | std::ios::app);
    for (int i = 1; i < argc; ++i) out << kd::base::WideToUtf8(argv[i]) << '\n';
    out << "--end--\n";
  }
  if (argv != nullptr) LocalFree(argv);
  // The bytes as given: PowerShell ends its lines with CR LF itself.
  _setmode(_fileno(stdout), _O_BINARY);
  if (const std::wstring delay = env(L"KD_PS_DELAY_MS"); !delay.empty())
    Sleep(DWORD(_wtoi(delay.c_str())));
  if (const std::wstring hold = env(L"KD_PS_HOLD"); !hold.empty()) {
    for (int waited = 0;
         waited < 60000 && GetFileAttributesW(hold.c_str()) != INVALID_FILE_ATTRIBUTES;
         waited += 50)
      Sleep(50);
  }
  if (const std::wstring reply = env(L"KD_PS_REPLY"); !reply.empty()) {
    std::ifstream in(reply.c_str(), std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), {});
    std::fwrite(bytes.data(), 1, bytes.size(), stdout);
  }
  const std::string status = kd::base::WideToUtf8(env(L"KD_PS_STATUS"));
  // The script's last statement is the end line in single quotes.
  const std::string endLine(kd::app::kScriptEndLine);
  if ((status.empty() || status == "0") && script.ends_with("; '" + endLine + "'")) {
    const std::string line = endLine + "\r\n";
    std::fwrite(line.data(), 1, line.size(), stdout);
  }
  std::fflush(stdout);
  return status.empty() ? 0 : std::atoi(status.c_str());
}
