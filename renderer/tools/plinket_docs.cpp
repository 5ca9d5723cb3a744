// Build step: writes plinket's man page and bash completion from its own --help texts, with the
// version of the effect module it is built with.
//
// Usage: plinket_docs MODULE MAN_PAGE COMPLETION
#include <cstdio>
#include <exception>
#include <fstream>

#include "renderer/cli/about_listing.h"
#include "renderer/cli/help_docs.h"
#include "simhost/module/module.h"

namespace {

void Write(const std::string& path, const std::string& text) {
  std::ofstream file(path, std::ios::binary | std::ios::trunc);
  file << text;
  if (!file.flush()) {
    throw std::runtime_error("cannot write " + path);
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: plinket_docs MODULE MAN_PAGE COMPLETION\n");
    return 2;
  }
  try {
    const simhost::Module module(argv[1]);
    const std::vector<plinket::HelpPage> pages = plinket::ProgramHelp();
    Write(argv[2], plinket::ManPage(pages, plinket::ModuleVersionText(module.pipl())));
    Write(argv[3], plinket::BashCompletion(pages));
  } catch (const std::exception& error) {
    std::fprintf(stderr, "plinket_docs: %s\n", error.what());
    return 1;
  }
  return 0;
}
