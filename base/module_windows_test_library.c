// module_windows_test_library.c - a DLL for the module tests to load.
__declspec(dllexport) int kdTestLibraryValue(void) { return 42; }
