// The commands that read or write image files (render, bench, farm) live in a shared object
// beside the program, plinket_files.so, loaded only when one of them runs: the image library
// and the libraries of its codecs are some 260 shared objects, whose loading took most of the
// program's start, and --version, about, params and help need none of them.
#pragma once

#include "renderer/cli/command_line.h"

namespace plinket {

// The shared object's one entry point, by this name; it returns the command's exit code and
// reports its faults itself.
inline constexpr char kFileCommandsEntry[] = "PlinketFileCommand";
using FileCommandEntry = int (*)(const CommandLine& line);

// Loads the shared object beside the program and runs the command there; throws RunError when
// it cannot be loaded.
int RunFileCommand(const CommandLine& line);

}  // namespace plinket
