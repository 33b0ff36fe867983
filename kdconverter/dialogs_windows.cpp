// dialogs_windows.cpp - PowerShell as a hidden child process, the thread's
// interface languages, and the system's own dialogs where PowerShell is
// missing.
#include <windows.h>
// After windows.h.
#include <commdlg.h>
#include <ole2.h>
#include <shlobj.h>
#include <shobjidl.h>

#include <memory>
#include <optional>
#include <utility>

#include "base/com_ref.h"
#include "base/handle_windows.h"
#include "base/module_windows.h"
#include "base/os_error.h"
#include "base/utf.h"
#include "kdconverter/dialogs.h"
#include "kdconverter/text.h"

namespace kd::app {

namespace {

// Languages are asked for and set as names rather than numeric IDs, in the same form both ways.
constexpr DWORD kLanguageNames = 8;  // MUI_LANGUAGE_NAME

std::wstring systemFolder() {
  wchar_t buf[MAX_PATH + 1];
  // The return value is the length without the NUL, or the needed size when the buffer is too
  // small; both zero and a size over MAX_PATH are taken as failure, giving "".
  const UINT n = GetSystemDirectoryW(buf, MAX_PATH + 1);
  if (n == 0 || n > MAX_PATH) return {};
  return std::wstring(buf, n);
}

std::wstring powershellExe() {
  const std::wstring folder = systemFolder();
  // No system folder gives an empty path, which every caller treats as no PowerShell.
  if (folder.empty()) return {};
  return base::Utf8ToWide(powershellPath(base::WideToUtf8(folder)));
}

// The process's attribute list, limiting what the child inherits to the
// handles named.
class inheritList {
 public:
  explicit inheritList(std::vector<HANDLE> handles) : handles_(std::move(handles)) {
    SIZE_T size = 0;
    // This first call, with no list, only reports the size needed.
    InitializeProcThreadAttributeList(nullptr, 1, 0, &size);
    buffer_.resize(size);
    auto* list = reinterpret_cast<LPPROC_THREAD_ATTRIBUTE_LIST>(buffer_.data());
    // On failure `list_` stays null, and the process is started without the extended startup
    // information.
    if (!InitializeProcThreadAttributeList(list, 1, 0, &size)) return;
    // Set before the update, so the destructor deletes the list even when the update fails.
    initialised_ = true;
    // The attribute points into `handles_`, which is a member so that storage lives as long as the
    // list does.
    if (!UpdateProcThreadAttribute(list, 0, PROC_THREAD_ATTRIBUTE_HANDLE_LIST, handles_.data(),
                                   handles_.size() * sizeof(HANDLE), nullptr, nullptr)) {
      return;
    }
    list_ = list;
  }
  ~inheritList() {
    if (initialised_) {
      DeleteProcThreadAttributeList(reinterpret_cast<LPPROC_THREAD_ATTRIBUTE_LIST>(buffer_.data()));
    }
  }
  inheritList(const inheritList&) = delete;
  inheritList& operator=(const inheritList&) = delete;

  LPPROC_THREAD_ATTRIBUTE_LIST get() const { return list_; }

 private:
  std::vector<HANDLE> handles_;
  std::vector<unsigned char> buffer_;
  bool initialised_ = false;
  LPPROC_THREAD_ATTRIBUTE_LIST list_ = nullptr;
};

// COM for the system's dialogs, on this thread, while the scope lasts.
class oleScope {
 public:
  // OleInitialize also succeeds when the thread was already initialised, and that too needs the
  // matching OleUninitialize, so any success is recorded.
  oleScope() : ok_(SUCCEEDED(OleInitialize(nullptr))) {}
  ~oleScope() {
    if (ok_) OleUninitialize();
  }
  oleScope(const oleScope&) = delete;
  oleScope& operator=(const oleScope&) = delete;

 private:
  bool ok_;
};

// Once the browser is ready it selects the path passed in `data`; TRUE says the value is a path
// string, not an item list.
int CALLBACK presetFolder(HWND dialog, UINT msg, LPARAM, LPARAM data) {
  if (msg == BFFM_INITIALIZED && data != 0) {
    SendMessageW(dialog, BFFM_SETSELECTIONW, TRUE, data);
  }
  return 0;
}

// The item dialog picking a folder, with a field for a typed path. The chosen
// folder, "" after a cancel or a failure; none where the system lacks the
// dialog.
std::optional<std::wstring> pickFolder(const std::wstring& description,
                                       const std::wstring& initial) {
  base::ComRef<IFileOpenDialog> dialog;
  if (FAILED(CoCreateInstance(CLSID_FileOpenDialog, nullptr, CLSCTX_INPROC_SERVER,
                              IID_PPV_ARGS(dialog.Out())))) {
    // An absent item dialog gives none, which sends the caller to the older browser.
    return std::nullopt;
  }
  // The dialog's current options are read and extended rather than replaced.
  FILEOPENDIALOGOPTIONS options = 0;
  if (FAILED(dialog->GetOptions(&options)) ||
      FAILED(dialog->SetOptions(options | FOS_PICKFOLDERS | FOS_FORCEFILESYSTEM |
                                FOS_PATHMUSTEXIST | FOS_NOCHANGEDIR))) {
    return std::nullopt;
  }
  (void)dialog->SetTitle(description.c_str());
  // A preset that does not parse is ignored and the dialog opens at its own default.
  if (!initial.empty()) {
    base::ComRef<IShellItem> folder;
    if (SUCCEEDED(
            SHCreateItemFromParsingName(initial.c_str(), nullptr, IID_PPV_ARGS(folder.Out())))) {
      (void)dialog->SetFolder(folder.Get());
    }
  }
  base::ComRef<IShellItem> result;
  // A cancel makes Show fail; that gives "" rather than none, so no second dialog is shown.
  if (FAILED(dialog->Show(nullptr)) || FAILED(dialog->GetResult(result.Out()))) {
    return std::wstring();
  }
  PWSTR path = nullptr;
  // A chosen item with no file-system path gives "" as well.
  if (FAILED(result->GetDisplayName(SIGDN_FILESYSPATH, &path)) || path == nullptr) {
    return std::wstring();
  }
  // The string is copied for the return before `owned` frees the system's buffer.
  const std::unique_ptr<wchar_t, decltype(&CoTaskMemFree)> owned(path, &CoTaskMemFree);
  return std::wstring(path);
}

// The older folder browser, with its edit box for a typed path.
std::string browseForFolder(const std::wstring& description, const std::wstring& initial) {
  BROWSEINFOW bi{};
  bi.lpszTitle = description.c_str();
  bi.ulFlags = BIF_RETURNONLYFSDIRS | BIF_NEWDIALOGSTYLE | BIF_EDITBOX;
  bi.lpfn = presetFolder;
  // Zero means no preset, which presetFolder skips.
  bi.lParam = initial.empty() ? 0 : reinterpret_cast<LPARAM>(initial.c_str());
  PIDLIST_ABSOLUTE chosen = SHBrowseForFolderW(&bi);
  // A cancelled browser returns null.
  if (chosen == nullptr) return {};
  const std::unique_ptr<ITEMIDLIST, decltype(&CoTaskMemFree)> owned(chosen, &CoTaskMemFree);
  // The buffer has room for the longest extended path; it is then cut to the returned string's own
  // length.
  std::wstring path(32768, L'\0');
  if (!SHGetPathFromIDListEx(chosen, path.data(), DWORD(path.size()), GPFIDL_DEFAULT)) return {};
  path.resize(wcslen(path.c_str()));
  return std::string(trimSpace(base::WideToUtf8(path)));
}

}  // namespace

void inheritUserUILang() {
  using getFunc = BOOL(WINAPI*)(DWORD, PULONG, PZZWSTR, PULONG);
  using setFunc = BOOL(WINAPI*)(DWORD, PCZZWSTR, PULONG);
  // Looked up by name: older systems lack them, and then the dialog keeps
  // the thread's default languages.
  static const std::pair<getFunc, setFunc> procedures = [] {
    base::Result<base::WinModule> kernel =
        base::WinModule::Load("kernel32.dll", base::LibrarySearch::kSystemFolder);
    if (!kernel) return std::pair<getFunc, setFunc>{};
    kernel->KeepLoaded();
    base::Result<getFunc> get = kernel->Function<getFunc>("GetUserPreferredUILanguages");
    base::Result<setFunc> set = kernel->Function<setFunc>("SetThreadPreferredUILanguages");
    if (!get || !set) return std::pair<getFunc, setFunc>{};
    return std::pair{*get, *set};
  }();
  const auto [getLangs, setLangs] = procedures;
  if (getLangs == nullptr || setLangs == nullptr) return;
  ULONG count = 0, size = 0;
  (void)getLangs(kLanguageNames, &count, nullptr, &size);
  if (size == 0) return;
  std::wstring buf(size, L'\0');
  (void)getLangs(kLanguageNames, &count, buf.data(), &size);
  ULONG set = 0;
  (void)setLangs(kLanguageNames, buf.c_str(), &set);
}

bool havePowerShell() {
  const std::wstring exe = powershellExe();
  if (exe.empty()) return false;
  const DWORD attributes = GetFileAttributesW(exe.c_str());
  // Only an existing path that is not a folder counts.
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
}

base::Result<std::string> runPS(const std::string& script) {
  // The dialog thread is one system thread for its whole life, so the
  // languages set here are those of the thread that starts the process.
  inheritUserUILang();
  const std::wstring exe = powershellExe();
  if (exe.empty()) return base::Error::Fail("no system folder for powershell.exe");
  const std::string exeName = base::WideToUtf8(exe);

  // The pipe and NUL handles are made inheritable so the child can use them as its standard
  // handles.
  SECURITY_ATTRIBUTES inherit{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
  HANDLE readEnd = nullptr, writeEnd = nullptr;
  if (!CreatePipe(&readEnd, &writeEnd, &inherit, 0)) {
    return base::Error::Fail("CreatePipe: " + base::SystemErrorText(base::LastSystemError()));
  }
  base::WinHandle reader(readEnd), writer(writeEnd);
  // The read end alone is made non-inheritable, so the child gets no copy even when the inherit
  // list could not be set up and every inheritable handle passes.
  SetHandleInformation(readEnd, HANDLE_FLAG_INHERIT, 0);
  // Standard input and error go nowhere: only the output is read.
  base::WinHandle nul(CreateFileW(L"NUL", GENERIC_READ | GENERIC_WRITE,
                                  FILE_SHARE_READ | FILE_SHARE_WRITE, &inherit, OPEN_EXISTING, 0,
                                  nullptr));
  if (!nul) return base::PathError("CreateFile", "NUL", base::LastSystemError());

  // When the list works, the child inherits only its output pipe and NUL.
  inheritList inherited({writeEnd, nul.Get()});
  STARTUPINFOEXW si{};
  si.StartupInfo.cb = sizeof(si);
  si.StartupInfo.dwFlags = STARTF_USESTDHANDLES | STARTF_USESHOWWINDOW;
  si.StartupInfo.wShowWindow = SW_HIDE;
  si.StartupInfo.hStdInput = nul.Get();
  si.StartupInfo.hStdOutput = writeEnd;
  si.StartupInfo.hStdError = nul.Get();
  si.lpAttributeList = inherited.get();
  DWORD flags = CREATE_NO_WINDOW | CREATE_UNICODE_ENVIRONMENT;
  // Without a list the extended flag is left off, and CreateProcessW takes the plain startup
  // information.
  if (si.lpAttributeList != nullptr) flags |= EXTENDED_STARTUPINFO_PRESENT;

  std::wstring commandLine = base::Utf8ToWide(windowsCommandLine(
      {exeName, "-NoProfile", "-STA", "-Command", "[void](Get-UICulture); " + script}));
  PROCESS_INFORMATION pi{};
  // CreateProcessW may write into the command line buffer, hence a mutable string.
  if (!CreateProcessW(exe.c_str(), commandLine.data(), nullptr, nullptr, TRUE, flags, nullptr,
                      nullptr, &si.StartupInfo, &pi)) {
    return base::PathError("CreateProcess", exeName, base::LastSystemError());
  }
  base::WinHandle process(pi.hProcess), thread(pi.hThread);
  writer.Close();  // the child holds the only write end now

  // Read to the end first: a child whose output fills the pipe would wait
  // for us while we waited for it.
  std::string output;
  char buf[4096];
  DWORD n = 0;
  while (ReadFile(readEnd, buf, sizeof buf, &n, nullptr) && n > 0) output.append(buf, n);

  WaitForSingleObject(pi.hProcess, INFINITE);
  DWORD status = 0;
  if (!GetExitCodeProcess(pi.hProcess, &status)) {
    return base::PathError("GetExitCodeProcess", exeName, base::LastSystemError());
  }
  if (status != 0) {
    // A non-zero exit status is a failure even when output was read.
    return base::Error::Fail(exeName + " ended with status " + std::to_string(status));
  }
  return output;
}

std::vector<std::string> systemFileDialog(const std::string& title,
                                          const std::string& initialFolder) {
  oleScope com;
  // Each filter text and pattern list ends with a NUL; the string's own terminator adds the second
  // NUL that ends the list.
  std::wstring filter;
  for (std::string_view part :
       {kVideoFilterName, kVideoFilterPatterns, kAllFilterName, kAllFilterPatterns}) {
    filter += base::Utf8ToWide(part);
    filter += L'\0';
  }
  const std::wstring wideTitle = base::Utf8ToWide(title);
  const std::wstring wideFolder = base::Utf8ToWide(initialFolder);
  // A multiselect result needs room for a folder and many names; a buffer too small makes the call
  // fail, which returns the same empty list as a cancel.
  std::wstring buf(1 << 16, L'\0');
  OPENFILENAMEW ofn{};
  ofn.lStructSize = sizeof(ofn);
  ofn.lpstrFilter = filter.c_str();
  // The video filter, the first pair, is selected when the dialog opens.
  ofn.nFilterIndex = 1;
  ofn.lpstrFile = buf.data();
  ofn.nMaxFile = DWORD(buf.size());
  ofn.lpstrTitle = wideTitle.c_str();
  if (!wideFolder.empty()) ofn.lpstrInitialDir = wideFolder.c_str();
  ofn.Flags = OFN_ALLOWMULTISELECT | OFN_EXPLORER | OFN_FILEMUSTEXIST | OFN_PATHMUSTEXIST |
              OFN_HIDEREADONLY | OFN_NOCHANGEDIR;
  if (!GetOpenFileNameW(&ofn)) return {};
  // One file: its full path. Several: the folder, then each name, each
  // ended by a NUL, the list by a second one.
  std::vector<std::wstring> parts;
  for (const wchar_t* p = buf.c_str(); *p != L'\0'; p += wcslen(p) + 1) parts.emplace_back(p);
  std::vector<std::string> paths;
  if (parts.size() == 1) {
    paths.push_back(base::WideToUtf8(parts[0]));
    return paths;
  }
  // For example "D:\rec" and "a.avi" give "D:\rec\a.avi"; a drive root such as "C:\" already ends
  // with a separator and gets no second one.
  std::wstring folder = parts.empty() ? std::wstring() : parts[0];
  if (!folder.empty() && folder.back() != L'\\') folder += L'\\';
  for (size_t i = 1; i < parts.size(); ++i) paths.push_back(base::WideToUtf8(folder + parts[i]));
  return paths;
}

std::string systemFolderDialog(const std::string& description, const std::string& initial) {
  oleScope com;
  const std::wstring wideDescription = base::Utf8ToWide(description);
  const std::wstring wideInitial = base::Utf8ToWide(initial);
  // The older browser is used only when the item dialog is unavailable; a cancel in the item
  // dialog returns "" without it.
  if (std::optional<std::wstring> chosen = pickFolder(wideDescription, wideInitial)) {
    return std::string(trimSpace(base::WideToUtf8(*chosen)));
  }
  return browseForFolder(wideDescription, wideInitial);
}

}  // namespace kd::app
