// handle_windows_test.cpp - WinHandle closes what it owns, once.
#include "base/handle_windows.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>

#include "base/utf.h"
#include "tests/support/scratch_dir.h"

namespace kd::base {
namespace {

// Files opened with no sharing: while a handle to one is open, opening it
// again fails with a sharing violation, which tells whether it was closed.
class WinHandleTest : public ::testing::Test {
 protected:
  // Share mode 0 denies every other open of the file, so a second open of the same path fails
  // while this handle lives.
  WinHandle OpenExclusive(const std::wstring& path) {
    return WinHandle(CreateFileW(path.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING,
                                 FILE_ATTRIBUTE_NORMAL, nullptr));
  }
  // True only when the probe failed for sharing; a probe that did open closes again as it goes,
  // leaving the file as it was.
  bool IsOpen(const std::wstring& path) {
    WinHandle probe = OpenExclusive(path);
    return !probe.isValid() && GetLastError() == ERROR_SHARING_VIOLATION;
  }

  test_support::ScratchDir scratch{"kd-handle-"};
  const std::wstring first = Utf8ToWide(scratch.write("first.bin", "1"));
  const std::wstring second = Utf8ToWide(scratch.write("second.bin", "2"));
};

TEST_F(WinHandleTest, ClosesWhatItOwnsWhenItGoesAndNotBefore) {
  {
    WinHandle h = OpenExclusive(first);
    ASSERT_TRUE(h.isValid());
    EXPECT_TRUE(IsOpen(first));
  }
  // The handle's scope ended above, so its destructor has closed the file by now.
  EXPECT_FALSE(IsOpen(first));
}

TEST_F(WinHandleTest, MovingHandsOverTheHandleAndAssignmentClosesTheOldOne) {
  WinHandle a = OpenExclusive(first);
  WinHandle b(std::move(a));
  EXPECT_FALSE(a.isValid());
  EXPECT_TRUE(b.isValid());
  a = WinHandle();  // the moved-from owner has nothing left to close
  EXPECT_TRUE(IsOpen(first));

  WinHandle c = OpenExclusive(second);
  // Move-assigning over c closes the second file that c held and takes over the first file from b.
  c = std::move(b);
  EXPECT_FALSE(IsOpen(second));
  EXPECT_TRUE(IsOpen(first));
  c = WinHandle();
  EXPECT_FALSE(IsOpen(first));
}

TEST_F(WinHandleTest, CloseIsSafeTwiceAndTakeLeavesTheHandleOpen) {
  WinHandle h = OpenExclusive(first);
  EXPECT_TRUE(h.Close());
  EXPECT_FALSE(h.isValid());
  EXPECT_FALSE(IsOpen(first));
  EXPECT_TRUE(h.Close());

  WinHandle owner = OpenExclusive(first);
  // Take hands the raw handle out, so resetting owner below leaves the file open until the
  // CloseHandle at the end.
  const HANDLE raw = owner.Take();
  EXPECT_FALSE(owner.isValid());
  owner = WinHandle();
  EXPECT_TRUE(IsOpen(first));
  CloseHandle(raw);
}

TEST(WinHandle, NullAndInvalidHandleValueAreBothEmpty) {
  for (HANDLE none : {HANDLE(nullptr), INVALID_HANDLE_VALUE}) {
    WinHandle h(none);
    EXPECT_FALSE(h.isValid());
    EXPECT_EQ(h.Get(), nullptr);
    // Close on an empty handle must return true and leave the error set just before it untouched.
    SetLastError(ERROR_ACCESS_DENIED);
    EXPECT_TRUE(h.Close());
    EXPECT_EQ(GetLastError(), DWORD{ERROR_ACCESS_DENIED});
  }
}

// A handle protected from closing makes CloseHandle fail and set its code.
TEST_F(WinHandleTest, AFailedCloseIsReportedButTheDestructorKeepsTheLastError) {
  HANDLE raw = nullptr;
  {
    WinHandle h = OpenExclusive(first);
    raw = h.Get();
    ASSERT_TRUE(
        SetHandleInformation(raw, HANDLE_FLAG_PROTECT_FROM_CLOSE, HANDLE_FLAG_PROTECT_FROM_CLOSE));
    // Two owners of one raw handle: h gives up its share by Take, so only again and later owner
    // try to close it, and the protection makes both closes fail.
    WinHandle again(raw);
    (void)h.Take();
    SetLastError(ERROR_SUCCESS);
    EXPECT_FALSE(again.Close());
    EXPECT_NE(GetLastError(), DWORD{ERROR_SUCCESS});

    WinHandle owner(raw);
    // The destructor of owner fails on the protected handle, yet the error set here must be what
    // remains after the scope.
    SetLastError(ERROR_FILE_NOT_FOUND);
  }
  EXPECT_EQ(GetLastError(), DWORD{ERROR_FILE_NOT_FOUND});
  // Lifting the protection lets the handle really close, so the file does not stay open after the
  // test.
  SetHandleInformation(raw, HANDLE_FLAG_PROTECT_FROM_CLOSE, 0);
  EXPECT_TRUE(CloseHandle(raw));
}

}  // namespace
}  // namespace kd::base
