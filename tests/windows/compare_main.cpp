// Compares the record of the Windows run with that of the Linux run and says how they relate:
// bit-identical, within tolerance (which frames, by how much), or different. Exit code 0 when
// they agree, 1 when they differ, 2 when a record cannot be read.
#include <exception>
#include <fstream>
#include <iostream>
#include <stdexcept>
#include <string>

#include "windows/check_record.h"
#include "windows/frame_compare.h"

namespace {

wincheck::CheckRecord Load(const char* path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    throw std::runtime_error(std::string("cannot open ") + path);
  }
  try {
    return wincheck::ReadCheckRecord(in);
  } catch (const std::exception& e) {
    throw std::runtime_error(std::string(path) + ": " + e.what());
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::cerr << "usage: " << argv[0] << " <linux record> <windows record>\n";
    return 2;
  }
  try {
    const wincheck::Comparison comparison = wincheck::CompareRecords(Load(argv[1]), Load(argv[2]));
    std::cout << wincheck::Describe(comparison);
    return comparison.Agree() ? 0 : 1;
  } catch (const std::exception& e) {
    std::cerr << e.what() << '\n';
    return 2;
  }
}
