/*
 * Runs the command line parser with --help for the program and its commands, reads the resulting
 * text back into pages of entries, and writes those pages out as troff or as a bash function.
 * ProgramHelp puts the program's own page first, and ManPage and BashCompletion rely on that
 * order: the front page describes the program, the later ones its commands. No state is kept
 * between calls. The layout of the help text holds this together: two blanks before an entry, two
 * or more before its description, four or more before a continued description.
 */
#include "renderer/cli/help_docs.h"

#include <cctype>
#include <sstream>

#include "renderer/cli/command_line.h"

namespace plinket {

namespace {

std::string TrimmedText(const std::string& text) {
  const std::size_t first = text.find_first_not_of(' ');
  const std::size_t last = text.find_last_not_of(' ');
  return first == std::string::npos ? std::string() : text.substr(first, last - first + 1);
}

std::string Help(const std::vector<std::string>& words) {
  std::vector<const char*> argv = {"plinket"};
  for (const std::string& word : words) {
    argv.push_back(word.c_str());
  }
  argv.push_back("--help");
  return ParseCommandLine(static_cast<int>(argv.size()), argv.data()).help;
}

// troff text: backslashes and a leading dot or quote would be read as requests.
std::string Roff(const std::string& text) {
  std::string escaped;
  for (const char c : text) {
    if (c == '\\') {
      escaped += "\\e";
    } else if (c == '-') {
      escaped += "\\-";
    } else {
      escaped += c;
    }
  }
  // Checked last, so that the backslash of \& is not itself turned into \e. Just the start of the
  // text is looked at, so a text passed here has to stay on one line.
  if (!escaped.empty() && (escaped[0] == '.' || escaped[0] == '\'')) {
    escaped.insert(0, "\\&");
  }
  return escaped;
}

bool IsChoiceList(const std::string& type) {
  if (type.size() < 3 || type.front() != '{' || type.back() != '}') {
    return false;
  }
  for (const char c : type) {
    if (c >= 'A' && c <= 'Z') {
      return false;  // {FILE.gif,FILE.mp4} names files, not choices
    }
  }
  return true;
}

// BashCompletion asks this after IsChoiceList, so {FILE.gif,FILE.mp4}, turned down there, is
// caught here by FILE.
bool TakesFileName(const std::string& type) {
  for (const char* kind : {"PATH", "FILE", "PATTERN", ".json"}) {
    if (type.find(kind) != std::string::npos) {
      return true;
    }
  }
  return false;
}

std::vector<std::string> Names(const HelpEntry& entry) {
  std::vector<std::string> names;
  std::stringstream list(entry.names);
  for (std::string name; std::getline(list, name, ',');) {
    names.push_back(name);
  }
  return names;
}

}  // namespace

std::vector<HelpPage> ProgramHelp() {
  std::vector<HelpPage> pages = {ParseHelp("", Help({}))};
  for (const char* command : {"render", "bench", "params", "about"}) {
    pages.push_back(ParseHelp(command, Help({command})));
  }
  // The parser gets farm and its subcommand as two words, while the page is named by both, as in
  // "farm slurm"; the bash script builds the same two-word key while completing.
  for (const char* farm : {"slurm", "status", "resume"}) {
    pages.push_back(ParseHelp(std::string("farm ") + farm, Help({"farm", farm})));
  }
  return pages;
}

HelpPage ParseHelp(const std::string& command, const std::string& text) {
  HelpPage page;
  page.command = command;
  std::stringstream lines(text);
  std::string line;
  std::getline(lines, page.summary);
  std::vector<HelpEntry>* section = nullptr;
  bool after_sections = false;
  while (std::getline(lines, line)) {
    if (line.empty()) {
      continue;
    }
    if (line == "Positionals:" || line == "Options:" || line == "Subcommands:") {
      section = line == "Positionals:" ? &page.positionals
                : line == "Options:"   ? &page.options
                                       : &page.subcommands;
      continue;
    }
    if (line.rfind("Usage:", 0) == 0) {
      continue;
    }
    // Text without the indent, or before a heading, joins the footer with its lines put together
    // by single blanks, so ManPage can search it as one string.
    if (line.rfind("  ", 0) != 0 || section == nullptr) {
      // The footer follows the last section.
      after_sections = true;
      page.footer += (page.footer.empty() ? "" : " ") + line;
      continue;
    }
    if (after_sections) {
      continue;
    }
    // An indent of four or more belongs to the entry above. With no entry yet there is nothing to
    // add to, so the line is read as an entry instead.
    if (line.find_first_not_of(' ') >= 4 && !section->empty()) {
      // A description that did not fit beside a long name, or its continuation.
      std::string& description = section->back().description;
      description += (description.empty() ? "" : " ") + TrimmedText(line);
      continue;
    }
    // The name and its type, then two or more blanks before the description.
    const std::string entry = line.substr(2);
    // For "-o,--output PATTERN    Where to write", gap is 19, head is "-o,--output PATTERN", names
    // is "-o,--output" and type is "PATTERN". Without a gap the whole line is the head, and the
    // description comes from the lines that follow.
    const std::size_t gap = entry.find("  ");
    const std::string head = gap == std::string::npos ? entry : entry.substr(0, gap);
    HelpEntry parsed;
    const std::size_t blank = head.find(' ');
    parsed.names = head.substr(0, blank);
    parsed.type = blank == std::string::npos ? std::string() : TrimmedText(head.substr(blank));
    parsed.description = gap == std::string::npos ? std::string() : TrimmedText(entry.substr(gap));
    section->push_back(parsed);
  }
  return page;
}

std::string ManPage(const std::vector<HelpPage>& pages, const std::string& version) {
  const HelpPage& program = pages.front();
  // The program's summary has to read "name: text"; what follows the colon becomes the NAME line
  // and, capitalised, the DESCRIPTION.
  const std::string summary = program.summary.substr(program.summary.find(": ") + 2);
  std::string page = ".TH PLINKET 1 \"\" \"plinket " + Roff(version) + "\" \"User Commands\"\n";
  page += ".SH NAME\nplinket \\- " + Roff(summary) + "\n";
  page += ".SH SYNOPSIS\n";
  for (std::size_t i = 1; i < pages.size(); ++i) {
    page +=
        ".B plinket " + pages[i].command + "\n[\\fIOPTIONS\\fR]" +
        (pages[i].positionals.empty() ? "" : " [\\fI" + pages[i].positionals[0].names + "\\fR]") +
        "\n.br\n";
  }
  page += ".B plinket \\-\\-version\n";
  std::string sentence = summary;
  sentence[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(sentence[0])));
  page += ".SH DESCRIPTION\n" + Roff(sentence) + ".\n";
  page += ".SH COMMANDS\n";
  for (std::size_t i = 1; i < pages.size(); ++i) {
    const HelpPage& command = pages[i];
    page += ".SS \"plinket " + command.command + "\"\n" + Roff(command.summary) + "\n";
    for (const std::vector<HelpEntry>* entries : {&command.positionals, &command.options}) {
      for (const HelpEntry& entry : *entries) {
        // Printed once for the whole program under OPTIONS, so it is left out of each command.
        if (entry.names == "-h,--help") {
          continue;
        }
        // .TP takes the next line as the tag and the text after it as the indented description, so
        // the name and type have to share one line.
        page += ".TP\n\\fB" + Roff(entry.names) + "\\fR" +
                (entry.type.empty() ? "" : " \\fI" + Roff(entry.type) + "\\fR") + "\n" +
                Roff(entry.description) + "\n";
      }
    }
  }
  page +=
      ".SH OPTIONS\n.TP\n\\fB\\-\\-version\\fR\nPrint the version, the effect module's, and "
      "exit.\n.TP\n\\fB\\-h\\fR, \\fB\\-\\-help\\fR\nPrint the help of the program or of a "
      "command and exit.\n";
  // substr throws std::out_of_range when the footer lacks "Exit codes", so the help has to keep
  // that wording. The footer from there to its end goes into the section.
  page +=
      ".SH EXIT STATUS\n" + Roff(program.footer.substr(program.footer.find("Exit codes"))) + "\n";
  page += ".SH VERSION\nThis page describes plinket " + Roff(version) +
          ", the version of the effect module it was built with.\n";
  return page;
}

std::string BashCompletion(const std::vector<HelpPage>& pages) {
  std::string commands;
  for (const HelpEntry& entry : pages.front().subcommands) {
    commands += (commands.empty() ? "" : " ") + entry.names;
  }
  std::string options_by_command;
  std::string values_by_option;
  for (std::size_t i = 1; i < pages.size(); ++i) {
    const HelpPage& page = pages[i];
    std::string words;
    for (const HelpEntry& entry : page.options) {
      for (const std::string& name : Names(entry)) {
        words += (words.empty() ? "" : " ") + name;
        // One case line per option name: a choice list sets words, a file value sets files, and
        // another value type returns with no suggestions. A flag gets no line, so the script goes
        // on to offer options after it. {draft,high} turns into words="draft high".
        if (IsChoiceList(entry.type)) {
          std::string choices = entry.type.substr(1, entry.type.size() - 2);
          for (char& c : choices) {
            c = c == ',' ? ' ' : c;
          }
          values_by_option +=
              "    \"" + page.command + " " + name + "\") words=\"" + choices + "\" ;;\n";
        } else if (TakesFileName(entry.type)) {
          values_by_option += "    \"" + page.command + " " + name + "\") files=1 ;;\n";
        } else if (!entry.type.empty()) {
          values_by_option += "    \"" + page.command + " " + name + "\") return ;;\n";
        }
      }
    }
    options_by_command += "    \"" + page.command + "\") options=\"" + words + "\" ;;\n";
  }
  // The script looks up the command and the previous word together, so "render --output" decides
  // what is offered next. first is the index of the first word after the command, 2, or 3 under
  // farm; an option's value can stand only beyond it. Without a match, a word starting with a dash
  // gets the options and another one file names. The names offered after farm are written out here
  // and have to match those ProgramHelp reads.
  return "# bash completion for plinket, made from its --help texts.\n"
         "_plinket() {\n"
         "  local cur=${COMP_WORDS[COMP_CWORD]} prev=${COMP_WORDS[COMP_CWORD-1]}\n"
         "  local command=${COMP_WORDS[1]} first=2 options words files=0\n"
         "  COMPREPLY=()\n"
         "  if ((COMP_CWORD == 1)); then\n"
         "    mapfile -t COMPREPLY < <(compgen -W \"" +
         commands +
         " --help --version\" -- \"$cur\")\n"
         "    return\n"
         "  fi\n"
         "  if [[ $command == farm ]]; then\n"
         "    if ((COMP_CWORD == 2)); then\n"
         "      mapfile -t COMPREPLY < <(compgen -W \"slurm status resume\" -- \"$cur\")\n"
         "      return\n"
         "    fi\n"
         "    command=\"farm ${COMP_WORDS[2]}\" first=3\n"
         "  fi\n"
         "  if ((COMP_CWORD > first)); then\n"
         "    case \"$command $prev\" in\n" +
         values_by_option +
         "    esac\n"
         "  fi\n"
         "  if [[ -n $words ]]; then\n"
         "    mapfile -t COMPREPLY < <(compgen -W \"$words\" -- \"$cur\")\n"
         "    return\n"
         "  fi\n"
         "  case \"$command\" in\n" +
         options_by_command +
         "    *) return ;;\n"
         "  esac\n"
         "  if [[ $cur == -* && $files == 0 ]]; then\n"
         "    mapfile -t COMPREPLY < <(compgen -W \"$options\" -- \"$cur\")\n"
         "  else\n"
         "    mapfile -t COMPREPLY < <(compgen -f -- \"$cur\")\n"
         "  fi\n"
         "}\n"
         "complete -o filenames -F _plinket plinket\n";
}

}  // namespace plinket
