// convert_cli.cpp - one conversion in a process of its own, for the tests
// that stop, kill or race whole conversions: convert_cli <input> <output>.
// Exits 0 on success, else 1 with the error's text on standard error.
#include <cstdio>

#include "converter/converter.h"

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: convert_cli <input> <output>\n");
    return 2;
  }
  const kd::base::Error err = kd::converter::Convert(argv[1], argv[2], {});
  if (!err) return 0;
  std::fprintf(stderr, "%s", err.text().c_str());
  return 1;
}
