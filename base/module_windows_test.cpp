// module_windows_test.cpp - WinModule: where libraries are found, their
// procedures, the failure texts and unloading.
#include "base/module_windows.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>

#include "base/os_error.h"
#include "base/utf.h"
#include "tests/support/scratch_dir.h"

namespace kd::base {
namespace {

// Built beside the test program, so it lies in the program's folder.
constexpr const char* kLibrary = "kd_base_test_library.dll";
// A copy of the test library under a name nothing else uses, so whether it is found depends only
// on where the test places it.
constexpr const char* kPlanted = "kd_base_planted_library.dll";
using ValueFunc = int (*)();

std::string Text(DWORD code) {
  return SystemErrorText(code, {.dropFinalPeriod = true, .unknownPrefix = "error "});
}

std::wstring ProgramFolder() {
  wchar_t path[MAX_PATH];
  // n counts the characters of the program's full path; the folder is everything up to and
  // including the last separator.
  const DWORD n = GetModuleFileNameW(nullptr, path, MAX_PATH);
  std::wstring folder(path, n);
  return folder.substr(0, folder.find_last_of(L"\\/") + 1);
}

// GetModuleHandleW finds a library only while this process has it loaded, without loading it.
bool IsLoaded(const char* name) { return GetModuleHandleW(Utf8ToWide(name).c_str()) != nullptr; }

TEST(WinModule, FindsProceduresAndNamesWhatIsMissing) {
  Result<WinModule> system = WinModule::Load("version.dll", LibrarySearch::kSystemFolder);
  ASSERT_TRUE(system.ok()) << system.error().text();
  EXPECT_TRUE(system->Procedure("GetFileVersionInfoSizeW").ok());
  Result<FARPROC> missing = system->Procedure("KdNoSuchProcedure");
  ASSERT_FALSE(missing.ok());
  // The message names the procedure and library as the test asked for them, then the system text
  // without its period.
  EXPECT_EQ(missing.error().text(),
            "failed to locate KdNoSuchProcedure in version.dll: " + Text(ERROR_PROC_NOT_FOUND));

  Result<WinModule> own = WinModule::Load(kLibrary, LibrarySearch::kDefaultFolders);
  ASSERT_TRUE(own.ok()) << own.error().text();
  // The test library exports kdTestLibraryValue, which returns 42.
  Result<ValueFunc> value = own->Function<ValueFunc>("kdTestLibraryValue");
  ASSERT_TRUE(value.ok()) << value.error().text();
  EXPECT_EQ((*value)(), 42);
}

// The program's folder only for the default folders; the working folder
// never, so a DLL planted there cannot run. The fixture plants copies of the
// test library and takes them away again.
class WinModuleSearch : public ::testing::Test {
 protected:
  void SetUp() override {
    // A copy an earlier, broken run could not remove would be found.
    DeleteFileW(programCopy.c_str());
    // The copy in the program's folder must be gone before any case runs, or a case expecting
    // failure would load it.
    ASSERT_EQ(GetFileAttributesW(programCopy.c_str()), INVALID_FILE_ATTRIBUTES);
    ASSERT_TRUE(CopyFileW(built.c_str(), Utf8ToWide(working.file(kPlanted)).c_str(), FALSE));
    GetCurrentDirectoryW(MAX_PATH, old);
    // Making the scratch folder the working folder puts the planted copy where only a search of
    // the working folder would find it.
    ASSERT_TRUE(SetCurrentDirectoryW(Utf8ToWide(working.path()).c_str()));
  }
  void TearDown() override {
    SetCurrentDirectoryW(old);
    DeleteFileW(programCopy.c_str());
  }

  const std::wstring built = ProgramFolder() + Utf8ToWide(kLibrary);
  const std::wstring programCopy = ProgramFolder() + Utf8ToWide(kPlanted);
  const test_support::ScratchDir working{"kd-module-"};
  wchar_t old[MAX_PATH] = {};
};

TEST_F(WinModuleSearch, SearchesOnlyWhereItIsTold) {
  struct Case {
    bool inProgramFolder;
    LibrarySearch where;
    bool loads;
  } cases[] = {
      {false, LibrarySearch::kSystemFolder, false},
      {false, LibrarySearch::kDefaultFolders, false},
      {true, LibrarySearch::kSystemFolder, false},
      {true, LibrarySearch::kDefaultFolders, true},
  };
  // Only the last case loads: the working-folder copy is never found, and the program-folder copy
  // only with the default folders.
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.inProgramFolder ? "program folder, " : "working folder, ") +
                 (c.where == LibrarySearch::kSystemFolder ? "system folder" : "default folders"));
    if (c.inProgramFolder) {
      ASSERT_TRUE(CopyFileW(built.c_str(), programCopy.c_str(), FALSE));
    }
    {
      // Scoping the module unloads it before the program-folder copy is deleted below; a loaded
      // DLL's file cannot be deleted.
      Result<WinModule> m = WinModule::Load(kPlanted, c.where);
      EXPECT_EQ(m.ok(), c.loads) << (m.ok() ? "" : m.error().text());
      if (!m.ok()) {
        EXPECT_EQ(m.error().text(),
                  std::string("failed to load ") + kPlanted + ": " + Text(ERROR_MOD_NOT_FOUND));
      }
    }
    if (c.inProgramFolder) {
      EXPECT_TRUE(DeleteFileW(programCopy.c_str()));
    }
  }
}

TEST(WinModule, UnloadsWhenItGoesUnlessKeptAndMovesOwnership) {
  // The library must not be loaded yet, or the checks below could not tell whether this object's
  // unload happened.
  ASSERT_FALSE(IsLoaded(kLibrary));
  {
    Result<WinModule> m = WinModule::Load(kLibrary, LibrarySearch::kDefaultFolders);
    ASSERT_TRUE(m.ok()) << m.error().text();
    WinModule moved(std::move(*m));
    EXPECT_FALSE(m->isLoaded());
    EXPECT_TRUE(moved.isLoaded());
    EXPECT_EQ(moved.name(), kLibrary);
    *m = WinModule();  // the moved-from module has nothing to unload
    EXPECT_TRUE(IsLoaded(kLibrary));
  }
  // The destructor of moved freed the only load, so the library is gone from the process.
  EXPECT_FALSE(IsLoaded(kLibrary));

  {
    Result<WinModule> m = WinModule::Load(kLibrary, LibrarySearch::kDefaultFolders);
    ASSERT_TRUE(m.ok()) << m.error().text();
    m->KeepLoaded();
    // keep_ moves with ownership, so the destructor of moved leaves the library loaded.
    WinModule moved(std::move(*m));
  }
  const HMODULE kept = GetModuleHandleW(Utf8ToWide(kLibrary).c_str());
  ASSERT_NE(kept, nullptr);
  // The kept load is freed by hand so that later tests start with the library unloaded.
  FreeLibrary(kept);
  EXPECT_FALSE(IsLoaded(kLibrary));
}

}  // namespace
}  // namespace kd::base
