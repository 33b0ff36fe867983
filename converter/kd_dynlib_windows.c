/* kd_dynlib_windows.c - the Win32 loader, by UTF-16 name and safe search.
 *
 * LoadLibraryA of UTF-8 bytes cannot name a folder outside the ANSI code
 * page, so the path is widened and loaded with LoadLibraryExW. The search
 * for the library's own dependencies covers its folder and the system
 * folders only, never the working folder, so no planted DLL is picked up.
 * That flag needs a full path, so a relative one is made full first. */
#include <windows.h>

#include <stdlib.h>

#include "converter/kd_dynlib.h"

void* kd_dynlib_open(const char* path) {
  HMODULE module = NULL;
  wchar_t* wide = NULL;
  wchar_t* full = NULL;
  int wide_length = MultiByteToWideChar(CP_UTF8, 0, path, -1, NULL, 0);
  DWORD full_length;
  if (wide_length <= 0) return NULL;
  wide = (wchar_t*)calloc((size_t)wide_length, sizeof(wchar_t));
  if (wide == NULL) return NULL;
  MultiByteToWideChar(CP_UTF8, 0, path, -1, wide, wide_length);
  full_length = GetFullPathNameW(wide, 0, NULL, NULL);
  if (full_length > 0) full = (wchar_t*)calloc(full_length, sizeof(wchar_t));
  if (full != NULL && GetFullPathNameW(wide, full_length, full, NULL) > 0) {
    module =
        LoadLibraryExW(full, NULL, LOAD_LIBRARY_SEARCH_DLL_LOAD_DIR | LOAD_LIBRARY_SEARCH_SYSTEM32);
  }
  free(full);
  free(wide);
  return (void*)module;
}

void* kd_dynlib_symbol(void* library, const char* name) {
  return (void*)GetProcAddress((HMODULE)library, name);
}
