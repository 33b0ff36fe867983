// manifest_windows_test.cpp - the manifest linked into kdconverter.exe, read
// back from the executable's resources as the loader reads it.
#include <windows.h>

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "base/utf.h"

namespace kd::app {
namespace {

struct moduleFree {
  void operator()(HMODULE m) const { FreeLibrary(m); }
};
using moduleHandle = std::unique_ptr<std::remove_pointer_t<HMODULE>, moduleFree>;

// The text of the RT_MANIFEST resource 1 of the executable at `path`.
std::string linkedManifest(const std::string& path) {
  const std::wstring wide = base::Utf8ToWide(path);
  moduleHandle exe(LoadLibraryExW(wide.c_str(), nullptr,
                                  LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE));
  EXPECT_TRUE(exe) << "LoadLibraryExW failed: " << GetLastError();
  if (!exe) return {};
  HRSRC res = FindResourceW(exe.get(), MAKEINTRESOURCEW(1), MAKEINTRESOURCEW(24));
  EXPECT_TRUE(res) << "no manifest resource 1";
  if (!res) return {};
  HGLOBAL data = LoadResource(exe.get(), res);
  const auto* bytes = static_cast<const char*>(LockResource(data));
  EXPECT_TRUE(bytes);
  if (!bytes) return {};
  return std::string(bytes, SizeofResource(exe.get(), res));
}

// The text between the start tag of `element` and its end tag; the start tag
// may carry attributes. Empty when the element is missing.
std::string elementText(const std::string& xml, const std::string& element) {
  size_t at = 0;
  while ((at = xml.find("<" + element, at)) != std::string::npos) {
    const size_t after = at + 1 + element.size();
    if (after < xml.size() && (xml[after] == '>' || xml[after] == ' ')) break;
    at = after;
  }
  if (at == std::string::npos) return {};
  const size_t open = xml.find('>', at);
  const size_t close = xml.find("</" + element + ">", open);
  if (open == std::string::npos || close == std::string::npos) return {};
  return xml.substr(open + 1, close - open - 1);
}

// The window shell makes the process system-DPI aware and keeps the window's
// size when the DPI changes; the manifest must not ask for more.
TEST(Manifest, DeclaresSystemDpiAwarenessOnly) {
  const std::string xml = linkedManifest("Z:" KD_EXE_PATH);
  ASSERT_FALSE(xml.empty());
  EXPECT_NE(xml.find("name=\"KADMIRA.VideoConverter\""), std::string::npos) << xml;
  EXPECT_NE(xml.find("<dpiAware xmlns=\"http://schemas.microsoft.com/SMI/2005/WindowsSettings\">"),
            std::string::npos)
      << xml;
  EXPECT_EQ(elementText(xml, "dpiAware"), "true") << xml;
  EXPECT_EQ(xml.find("<dpiAwareness"), std::string::npos) << xml;
  EXPECT_EQ(xml.find("PerMonitor"), std::string::npos) << xml;
}

}  // namespace
}  // namespace kd::app
