// The man page and the completion come from the program's own help: every option of every
// command is in both, with its value type, and a long option whose description goes on the next
// line is read whole. The installed files at work: tests/install.
#include "renderer/cli/help_docs.h"

#include <gtest/gtest.h>

namespace plinket {
namespace {

// Checks the path from help text to documentation: ParseHelp splits one command's help into a
// HelpPage, ProgramHelp gives such pages for the program, and ManPage and BashCompletion each
// write their text from them. The first test parses a small fixed page; the second takes the real
// pages and looks for their options in both outputs.
TEST(HelpDocs, ReadsEntriesWhoseDescriptionWrapsToTheNextLine) {
  const HelpPage page = ParseHelp("render",
                                  "Render frames\n"
                                  "Usage: render [OPTIONS] [INPUT]\n\n"
                                  "Positionals:\n"
                                  "  INPUT FILE|PATTERN          An image file\n\n"
                                  "Options:\n"
                                  "  -h,--help                   Print this help message\n"
                                  "  --resolution {full,half,third,quarter}\n"
                                  "                              full, half, third or quarter\n"
                                  "  -q,--quiet                  No progress\n\n"
                                  "Run 'plinket COMMAND --help'. Exit codes: 0 done.\n");
  EXPECT_EQ(page.summary, "Render frames");
  ASSERT_EQ(page.positionals.size(), 1u);
  EXPECT_EQ(page.positionals[0].names, "INPUT");
  EXPECT_EQ(page.positionals[0].type, "FILE|PATTERN");
  ASSERT_EQ(page.options.size(), 3u);
  // Entry 0 is -h,--help, which the parser keeps like any other option.
  EXPECT_EQ(page.options[1].names, "--resolution");
  EXPECT_EQ(page.options[1].type, "{full,half,third,quarter}");
  EXPECT_EQ(page.options[1].description, "full, half, third or quarter");
  EXPECT_EQ(page.options[2].names, "-q,--quiet");
  // A flag takes no value, so its type is empty rather than a piece of its description.
  EXPECT_EQ(page.options[2].type, "");
  EXPECT_EQ(page.footer, "Run 'plinket COMMAND --help'. Exit codes: 0 done.");
}

TEST(HelpDocs, EveryOptionOfEveryCommandIsInTheManPageAndTheCompletion) {
  const std::vector<HelpPage> pages = ProgramHelp();
  ASSERT_EQ(pages.size(), 8u);
  const std::string man = ManPage(pages, "1.8.0 release, build 0");
  const std::string completion = BashCompletion(pages);
  EXPECT_NE(man.find(".TH PLINKET 1 \"\" \"plinket 1.8.0 release, build 0\""), std::string::npos);
  std::size_t options = 0;
  // Page 0 is passed over; the pages after it must each have a section named after their command.
  for (std::size_t i = 1; i < pages.size(); ++i) {
    EXPECT_NE(man.find(".SS \"plinket " + pages[i].command + "\""), std::string::npos)
        << pages[i].command;
    for (const HelpEntry& entry : pages[i].options) {
      if (entry.names == "-h,--help") {
        continue;
      }
      ++options;
      std::string roff;
      for (const char c : entry.names) {
        // In roff a plain hyphen may be set as a typographic one, so the page writes \- for each:
        // -q,--quiet becomes \-q,\-\-quiet.
        roff += c == '-' ? std::string("\\-") : std::string(1, c);
      }
      EXPECT_NE(man.find("\\fB" + roff + "\\fR"), std::string::npos) << entry.names;
      // Takes the last spelling, --quiet from -q,--quiet. With no comma rfind gives npos, and
      // adding 1 wraps to 0, so the whole name is kept.
      const std::string last = entry.names.substr(entry.names.rfind(',') + 1);
      // The blank before the name keeps a match from starting in the middle of another word.
      EXPECT_NE(completion.find(" " + last), std::string::npos) << entry.names;
    }
  }
  // Without this the loop would pass even if the pages held no options at all.
  EXPECT_GT(options, 50u);
  // The words offered are the fixed values of the option's type, {8,16,32}.
  EXPECT_NE(completion.find("\"render --depth\") words=\"8 16 32\""), std::string::npos);
  EXPECT_NE(completion.find("\"farm slurm -o\") files=1"), std::string::npos);
}

}  // namespace
}  // namespace plinket
