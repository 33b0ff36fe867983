// dialogs_posix.cpp - no dialogs outside Windows: every dialog is a cancel.
#include "kdconverter/dialogs.h"

namespace kd::app {

base::Result<std::string> runPS(const std::string&) {
  return base::Error::Fail("no PowerShell outside Windows");
}
void inheritUserUILang() {}
bool havePowerShell() { return false; }
std::vector<std::string> systemFileDialog(const std::string&, const std::string&) { return {}; }
std::string systemFolderDialog(const std::string&, const std::string&) { return {}; }

}  // namespace kd::app
