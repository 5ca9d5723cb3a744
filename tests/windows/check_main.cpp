// The check program: loads an effect module as the host does (the property list first, then the
// library and the entry point that the list names), runs the fixed check on the simulated host
// and writes the check record. Built natively for the Linux module and with mingw-w64 for
// Plinket.aex under wine. Exit code 0 when the record was written and every render gave the
// result its case calls for; 1 when a render did not or the host's balances are off (the record
// is still written); 2 when the module cannot be loaded or the record cannot be written.
#include <exception>
#include <fstream>
#include <iostream>
#include <string>

#include "simhost/module/module.h"
#include "windows/check_record.h"
#include "windows/check_run.h"
#include "windows/load_error_mode.h"

int main(int argc, char** argv) {
  wincheck::FailModuleLoadsWithoutDialogs();
  if (argc != 3) {
    std::cerr << "usage: " << argv[0] << " <module> <record to write>\n";
    return 2;
  }
  const std::string module_path = argv[1];
  const std::string record_path = argv[2];
  try {
    const simhost::Module module(module_path);
    std::cout << "loaded " << module_path << ": \"" << module.pipl().name << "\" under \""
              << module.pipl().category() << "\", entry point " << module.pipl().entry_point
              << ", property list of " << module.pipl_bytes().size() << " bytes\n";

    const wincheck::CheckOutcome outcome = wincheck::RunChecks(module);
    std::ofstream out(record_path, std::ios::binary);
    wincheck::WriteCheckRecord(out, outcome.record);
    out.close();
    if (!out) {
      std::cerr << "cannot write " << record_path << '\n';
      return 2;
    }
    for (const wincheck::FrameRecord& frame : outcome.record.frames) {
      std::cout << "  " << frame.name << ": result " << frame.result << ", " << frame.width << "x"
                << frame.height << " at " << frame.depth << " bits\n";
    }
    for (const std::string& problem : outcome.problems) {
      std::cerr << "problem: " << problem << '\n';
    }
    return outcome.problems.empty() ? 0 : 1;
  } catch (const std::exception& e) {
    std::cerr << "check failed: " << e.what() << '\n';
    return 2;
  }
}
