// window_state.cpp - tells whether the program's window is minimised, and
// restores it, from outside the program: without a window manager on the
// test display nothing else brings a minimised Wine window back.
//
//   window_state query|restore   prints "minimized" or "normal"
#include <windows.h>

#include <cstdio>
#include <cstring>

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: window_state query|restore\n");
    return 2;
  }
  HWND w = FindWindowW(nullptr, L"KADMIRA Video Converter");
  if (w == nullptr) {
    std::fprintf(stderr, "no window\n");
    return 1;
  }
  if (std::strcmp(argv[1], "restore") == 0) ShowWindow(w, SW_RESTORE);
  std::printf("%s\n", IsIconic(w) ? "minimized" : "normal");
  return 0;
}
