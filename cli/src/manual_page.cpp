/*
 * Builds the source of the command's manual page, in the man macros of roff, as one string. The
 * sections on layouts are generated from the same flag and layout rows as the command-line help,
 * while the synopsis, general options, exit statuses and examples are written out by hand. Small
 * helpers escape text and set fonts, each section function returns its part complete with its
 * heading and final line break, and the last function joins the parts in page order.
 */
#include "manual_page.h"

#include <string_view>

#include "command_line.h"
#include "layout_table.h"

namespace plicora::cli {
namespace {

// Text as the man macros print it: a backslash and a hyphen written as themselves, and a line
// that would begin with a control character kept as text.
std::string roff(std::string_view text) {
  // Escape a text once only: a second pass would turn the backslash of "\-" into "\e" and print
  // it. A plain hyphen may be set as a typographic one, which breaks flags copied from the page.
  std::string escaped;
  for (char c : text) {
    if (c == '\\') {
      escaped += "\\e";
    } else if (c == '-') {
      escaped += "\\-";
    } else {
      escaped += c;
    }
  }
  // Roff reads a line starting with a dot or an apostrophe as a request; the "\&" before it prints
  // nothing and stops that. Only the start of the whole text is guarded, so later lines of a
  // multi-line text must not begin with either character.
  if (!escaped.empty() && (escaped[0] == '.' || escaped[0] == '\'')) {
    escaped.insert(0, "\\&");
  }
  return escaped;
}

// Takes plain text, as it does the escaping itself. It ends by switching to roman, not to the font
// before it, so bold and italic cannot be nested.
std::string bold(std::string_view text) {
  return "\\fB" + roff(text) + "\\fR";
}

std::string italic(std::string_view text) {
  return "\\fI" + roff(text) + "\\fR";
}

// One entry of a list of flags: the flag and its value, then what it does.
std::string entry(const std::string& tag, const std::string& text) {
  // The macro takes the next line as the tag and what follows as the indented text, so the tag
  // must be a single line. Both go in as they are and must already be escaped.
  return ".TP\n" + tag + "\n" + text + "\n";
}

std::string header() {
  std::string version(kVersionText);
  // Needs a version text that is not empty and ends in a line break. Left in, the break would
  // split the title macro's arguments over two lines.
  version.pop_back();  // the line's end
  // The title macro has to come before any section. The NAME line keeps the form "name \-
  // summary", which tools such as whatis and apropos read; its hyphens are escaped by hand because
  // it does not pass through roff.
  return ".TH PLICORA-IMPOSE 1 \"\" \"" + roff(version) +
         "\" \"User Commands\"\n"
         ".nh\n"  // file names and flags are never hyphenated
         ".SH NAME\n"
         "plicora\\-impose \\- impose PDF files as booklets, mini\\-booklets, N\\-up grids, "
         "numbered or cropped pages\n";
}

std::string synopsis() {
  const std::string imposeArguments =
      "[" + bold("--options") + " " + italic("JSON") + "] [" + italic("flags") + "] " +
      italic("INPUT") + "... (" + bold("-o") + " " + italic("OUTPUT") + " | " + bold("--out-dir") +
      " " + italic("DIR") + ") [" + bold("--jobs") + " " + italic("N") + "]";
  // The ".br" between the forms starts each on a line of its own; without it roff would fill them
  // into one paragraph.
  return ".SH SYNOPSIS\n" + bold("plicora-impose count") + " " + italic("INPUT") + "\n.br\n" +
         bold("plicora-impose") + " " + italic("LAYOUT") + " " + imposeArguments + "\n.br\n" +
         bold("plicora-impose duplex-test") + " [" + italic("flags") + "] " + bold("-o") + " " +
         italic("OUTPUT") + "\n.br\n" + bold("plicora-impose") + " [" + italic("LAYOUT") + "] " +
         bold("--help") + "\n.br\n" + bold("plicora-impose --version") + "\n";
}

std::string description() {
  // The plain literals are not escaped, so a hyphen or backslash added to them has to go through
  // roff, bold or italic, as the lone "-" does here.
  return ".SH DESCRIPTION\n" + bold("plicora-impose") +
         " imposes PDF files as the Plicora window does, starting from the window's default "
         "settings, so that no flag is needed. " +
         bold("count") +
         " prints the number of pages of a PDF. A layout's flags set its options; " +
         bold("--options") +
         " gives them as a JSON object with the keys of the window's settings, and the flags "
         "override the keys it names. \"" +
         roff("-") +
         "\" as an input reads standard input, as an output writes standard output. Several "
         "inputs are imposed in parallel into an output folder, each into a file named after "
         "its own.\n"
         ".PP\n"
         "Each layout takes only its own flags. A flag given a value outside what it takes is a "
         "usage error; where a print room needs more than the window offers, the flag takes more "
         "and says what the window offers.\n";
}

std::string layoutSection(std::string_view layout) {
  std::string section = ".SS " + std::string(layout) + "\n" + roff(layoutSummary(layout)) + "\n";
  // Going through layoutFlags meets the condition of defaultText that the layout takes the flag.
  for (const OptionFlag* flag : layoutFlags(layout)) {
    const std::string values = takenValues(*flag, true);
    std::string_view value = valueName(flag->value);
    // Drops the space valueName puts first, so that it stays outside the italics; a switch has no
    // value and its tag ends at the name. For --creep the tag reads "\fB\-\-creep\fR
    // \fINUMBER\fR".
    std::string tag = bold(flag->flag) + (value.empty() ? "" : " " + italic(value.substr(1)));
    section += entry(tag, roff(flag->help) + (values.empty() ? "" : ": " + roff(values)) +
                              ". Default: " + roff(defaultText(layout, *flag)) + ".");
  }
  return section;
}

// These flags have no rows in the layout table, so a change to one of them has to be made here by
// hand.
std::string options() {
  return ".SH OPTIONS\n" +
         entry(bold("--options") + " " + italic("JSON"),
               "the layout's options as a JSON object (for " + bold("crop") +
                   ", the margin as a number); a key the layout does not read is ignored with a "
                   "warning.") +
         entry(bold("-o") + ", " + bold("--output") + " " + italic("OUTPUT"),
               "the output file, written whole or not at all.") +
         entry(bold("--out-dir") + " " + italic("DIR"),
               "the output folder: each input " + italic("base") + ".pdf is written to " +
                   italic("base") + "\\-" + italic("suffix") +
                   ".pdf, with each layout's suffix above.") +
         entry(bold("-j") + ", " + bold("--jobs") + " " + italic("N"),
               "inputs imposed at once into the output folder; by default one for each "
               "processor.") +
         entry(bold("-h") + ", " + bold("--help"), "the usage; after a layout, its flags.") +
         entry(bold("--version"), "the version.");
}

// Follows commandNames, so a new layout row gets its section without a change here, and the duplex
// test sheet comes last.
std::string layouts() {
  std::string text;
  for (std::string_view layout : commandNames()) {
    text += layoutSection(layout);
  }
  return text;
}

std::string exitStatus() {
  // The quotes make the two words one argument. The statuses are literals that repeat kExitFailed
  // (1) and kExitUsage (2), so they must change together.
  return ".SH \"EXIT STATUS\"\n" + entry("0", "Every input was imposed.") +
         entry("1", "An input could not be read, imposed or written; the others still were.") +
         entry("2",
               "A usage error: an unknown layout or flag, a flag the layout does not take, a "
               "value outside a flag's range, or outputs that would overwrite each other.") +
         ".PP\nEach error and warning is one line on standard error.\n";
}

// Commands short enough for an 80-column terminal.
constexpr std::pair<std::string_view, std::string_view> kExamples[] = {
    {"Count the pages:", "plicora-impose count report.pdf"},
    {"A booklet on A4 paper in signatures of 16 pages, with creep:",
     "plicora-impose booklet --paper a4 --signature 16 --creep 0.5 \\\n"
     "    report.pdf -o report-booklet.pdf"},
    {"The same with the options as JSON:",
     "plicora-impose booklet \\\n"
     "    --options '{\"paper\":\"a4\",\"signaturePages\":16,\"creepPt\":0.5}' \\\n"
     "    report.pdf -o report-booklet.pdf"},
    {"Four slides on each sheet, with a border round each:",
     "plicora-impose nup --cols 2 --rows 2 --cell-border 1 \\\n"
     "    slides.pdf -o slides-2x2.pdf"},
    {"Tickets for cutting, with cut marks:",
     "plicora-impose cutstack --cols 2 --rows 2 --cut-marks --margin 18 \\\n"
     "    tickets.pdf -o tickets-cutstack.pdf"},
    {"Many files at once into a folder:",
     "plicora-impose booklet --out-dir out --jobs 4 a.pdf b.pdf c.pdf"},
    {"The duplex test sheet for backs turned upside down:",
     "plicora-impose duplex-test --paper a4 --flip-backs -o test.pdf"},
};

std::string examples() {
  std::string text = ".SH EXAMPLES\n";
  for (const auto& [what, command] : kExamples) {
    // Between ".nf" and ".fi" lines are not filled, so the commands keep their breaks and indents.
    // Escaping matters most here: a raw backslash at a line's end would make roff join it with the
    // next line, while "\e" prints the shell's continuation mark.
    text += ".PP\n" + roff(what) + "\n.PP\n.RS 4\n.nf\n" + roff(command) + "\n.fi\n.RE\n";
  }
  return text;
}

}  // namespace

std::string manualPage() {
  return header() + synopsis() + description() + layouts() + options() + exitStatus() + examples();
}

}  // namespace plicora::cli
