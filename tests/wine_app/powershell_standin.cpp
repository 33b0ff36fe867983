// powershell_standin.cpp - stands in for powershell.exe in the test prefix:
// records the arguments it is given and prints the paths the test scripted.
//
// KD_PS_LOG names the file that each run appends its arguments to, one a
// line, then a line "--end--". KD_PS_REPLY names the file whose bytes are
// printed as the script's output, after KD_PS_DELAY_MS milliseconds (0), as
// a dialog a user takes a while with; KD_PS_STATUS is the exit status (0).
#include <windows.h>
// After windows.h.
#include <shellapi.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>

#include "base/utf.h"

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
  if (const std::wstring log = env(L"KD_PS_LOG"); !log.empty() && argv != nullptr) {
    std::ofstream out(log.c_str(), std::ios::binary | std::ios::app);
    for (int i = 1; i < argc; ++i) out << kd::base::WideToUtf8(argv[i]) << '\n';
    out << "--end--\n";
  }
  if (argv != nullptr) LocalFree(argv);
  if (const std::wstring delay = env(L"KD_PS_DELAY_MS"); !delay.empty())
    Sleep(DWORD(_wtoi(delay.c_str())));
  if (const std::wstring reply = env(L"KD_PS_REPLY"); !reply.empty()) {
    std::ifstream in(reply.c_str(), std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), {});
    std::fwrite(bytes.data(), 1, bytes.size(), stdout);
    std::fflush(stdout);
  }
  const std::wstring status = env(L"KD_PS_STATUS");
  return status.empty() ? 0 : _wtoi(status.c_str());
}
