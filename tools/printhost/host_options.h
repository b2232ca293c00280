// The print host's command line: the document, the -o options in the spirit
// of `lp -o`, the output path and the switches; and the options checked
// against what the installed model offers.
#pragma once

#include <windows.h>

#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace printhost {

struct CommandLine {
  std::string document;  // empty: the built-in sample
  std::string output = "document.prn";
  bool outputGiven = false;
  std::string printer;  // "socket://HOST[:PORT]": print to a network printer; empty: into the job file
  bool listOptions = false;
  bool dump = false;
  bool help = false;
  std::vector<std::pair<std::string, std::string>> options;  // -o name=value, in order
};

// Reads the arguments after the program's name; a wrong line fails with the
// usage status.
CommandLine ParseCommandLine(const std::vector<std::string>& args);

// The usage text `--help` prints.
std::string UsageText();

// One paper of the model: its dmPaperSize code and name.
struct ModelPaper {
  SHORT code = 0;
  std::string name;
};

// What the installed model offers and its defaults, read from the model
// database through the settings core.
struct ModelChoices {
  std::vector<ModelPaper> papers;
  // The custom paper sizes the model takes, in tenths of a millimetre (its
  // custom-size record with the margins); all 0 when it takes none.
  DWORD customMinWidth = 0, customMinLength = 0, customMaxWidth = 0, customMaxLength = 0;
  std::vector<LONG> resolutions;  // dots per inch
  LONG maxCopies = 1;
  bool duplex = false;
  bool colorDevice = false;
  // Pages per sheet (setting 295) and poster sizes (setting 296, tiles
  // across << 8 | tiles down) the model and the renderer print.
  std::vector<WORD> numberUps = {1};
  std::vector<WORD> posterSizes;
  // The defaults of the options, as their values are spelt.
  std::vector<std::pair<std::string, std::string>> defaults;
};

// The options of one job, each set only when the command line gave it.
struct JobOptions {
  std::optional<SHORT> copies;
  std::optional<bool> collate;
  std::optional<SHORT> duplex;  // DMDUP_*
  std::optional<WORD> numberUp;
  std::optional<SHORT> orientation;  // DMORIENT_*
  std::optional<SHORT> paperCode;
  // A custom paper size (media=Custom.WxH with a unit, as lp takes it):
  // width and length in tenths of a millimetre.
  std::optional<std::pair<WORD, WORD>> customSize;
  std::optional<WORD> colorMode;  // setting 270: 0 automatic, 1 monochrome, 2 colour
  std::optional<SHORT> resolution;
  std::optional<bool> reverse;
  std::optional<bool> booklet;
  std::optional<WORD> posterSize;  // setting 296: tiles across << 8 | tiles down; 0 for none
  std::string documentName;
};

// The options checked against the model; an unknown name or value fails
// with the usage status, naming what is allowed, and so do two options that
// cannot be printed together, in one line naming both and why.
JobOptions ResolveOptions(const std::vector<std::pair<std::string, std::string>>& options,
                          const ModelChoices& model);

// A custom media size "Custom.WxH" with the unit mm, cm, in or pt (points
// without a unit, as lp reads it), in tenths of a millimetre; nothing when
// the text is not one.
std::optional<std::pair<DWORD, DWORD>> ParseCustomMedia(const std::string& value);

// Every option with its allowed values and its default, one per line.
std::string ListOptions(const ModelChoices& model);

// The names of the options, in listing order.
std::vector<std::string> OptionNames();

}  // namespace printhost
