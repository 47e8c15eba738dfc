/*
 * Installs the quit signals, then runs the game and returns its exit code.
 */
#include <iostream>
#include <string>
#include <vector>

#include "runner.h"

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  holdout::InstallQuitSignals();
  return holdout::Main(args, std::cout, std::cerr);
}
