// The man page and the bash completion, both made from the program's own --help texts, so they
// cannot drift from the options the program takes: each command's help is read back into its
// summary, usage and options (name, value type, description), then written as troff or as a
// completion function. A value type such as {draft,high} lists the choices the completion
// offers; PATH, FILE, PATTERN and SCENE.json values complete as file names.
#pragma once

#include <string>
#include <vector>

namespace plinket {

struct HelpEntry {
  // "-o,--output", "INPUT" or a subcommand's name.
  std::string names;
  // "PATTERN", "{8,16,32}", "\"NAME=VALUE\" ..." or empty for a flag.
  std::string type;
  std::string description;
};

struct HelpPage {
  // "render", "farm slurm"; empty for the program itself.
  std::string command;
  std::string summary;
  std::vector<HelpEntry> positionals;
  std::vector<HelpEntry> options;
  std::vector<HelpEntry> subcommands;
  std::string footer;
};

// The help of the program and of each command, from the command line parser itself.
std::vector<HelpPage> ProgramHelp();

// Reads one --help text back.
HelpPage ParseHelp(const std::string& command, const std::string& text);

// A man page in section 1; version is the module's, as --version shows it.
std::string ManPage(const std::vector<HelpPage>& pages, const std::string& version);

// A bash completion script for plinket.
std::string BashCompletion(const std::vector<HelpPage>& pages);

}  // namespace plinket
