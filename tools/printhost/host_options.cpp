// The command line and the option table of the print host.
#include "host_options.h"

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <string>
#include <functional>

#include "host_failure.h"
#include "network_printer.h"

namespace printhost {
namespace {

// Turns command line arguments into a CommandLine, and its name=value pairs into a JobOptions
// checked against one model's ModelChoices. Both steps, and the listing, read the same table from
// Rows(): a row gives an option's name, the values the model allows and the function that stores a
// value. ParseCommandLine needs no model, so it checks syntax and option names only.
// ResolveOptions then passes a value through Allowed, which answers the spelling the row's store
// function expects, and calls store with that. When the whole list is stored, RefuseConflicts
// looks at the combination. Errors leave through FailUsage, and the code after such a call relies
// on it not returning.
std::string Lower(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
  return text;
}

std::string JoinValues(const std::vector<std::string>& values) {
  std::string text;
  for (const std::string& v : values) text += (text.empty() ? "" : ", ") + v;
  return text;
}

// A whole decimal number within [low, high], or nothing.
std::optional<LONG> DecimalIn(const std::string& text, LONG low, LONG high) {
  // Nine digits at most keep the value at 999999999 or less, so the sum below cannot overflow a
  // 32-bit LONG. Leading zeros count as digits: "007" is 7, but ten characters are refused
  // whatever their value.
  if (text.empty() || text.size() > 9) return std::nullopt;
  LONG value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    value = value * 10 + (c - '0');
  }
  if (value < low || value > high) return std::nullopt;
  return value;
}

// Tenths of a millimetre as "84.6": for the custom size's limits.
std::string TenthsText(DWORD tenths) {
  // The remainder is a single digit, so no padding is needed: 846 gives "84" and "6", and 2100
  // gives "210.0".
  return std::to_string(tenths / 10) + "." + std::to_string(tenths % 10);
}

bool TakesCustomSizes(const ModelChoices& m) {
  return m.customMaxWidth != 0 && m.customMaxLength != 0;
}

// The custom sizes as --list-options and a refusal name them.
std::string CustomMediaText(const ModelChoices& m) {
  // Allowed cuts the first 13 characters, "Custom.WxHmm ", off this text to keep only the part
  // starting at "from". A change to the opening words has to change that number too.
  return "Custom.WxHmm from " + TenthsText(m.customMinWidth) + "x" + TenthsText(m.customMinLength) + "mm to " +
         TenthsText(m.customMaxWidth) + "x" + TenthsText(m.customMaxLength) + "mm";
}

// Looks at the prefix alone, in any case, so "custom.abc" passes here and is refused only by
// ParseCustomMedia. A value shorter than seven characters is simply compared as it is.
bool IsCustomMedia(const std::string& value) {
  return Lower(value.substr(0, 7)) == "custom.";
}

const std::vector<std::string> kOnOff = {"true", "false"};
// The order matters: the "sides" row picks entries by index, [0] for one-sided and [1] for the
// long edge, and takes what is left as the short edge.
const std::vector<std::string> kSides = {"one-sided", "two-sided-long-edge", "two-sided-short-edge"};
const std::vector<std::string> kOrientations = {"portrait", "landscape"};

// Poster sizes as tiles across x down, with setting 296's value for each:
// "none" and the model's sizes.
std::vector<std::pair<std::string, WORD>> PosterSizes(const ModelChoices& m) {
  std::vector<std::pair<std::string, WORD>> sizes = {{"none", 0}};
  // The high byte is the tiles across and the low byte the tiles down: 0x0203 is spelt "2x3".
  for (WORD size : m.posterSizes) sizes.push_back({std::to_string(size >> 8) + "x" + std::to_string(size & 0xFF), size});
  return sizes;
}

// One option of the command line. The store functions do no checking of their own and convert or
// compare the text directly, so a value must have gone through Allowed first.
struct OptionRow {
  const char* name;
  // The values the model allows, as they are spelt on the command line;
  // empty for free text.
  std::function<std::vector<std::string>(const ModelChoices&)> values;
  // Stores the value (already one of `values`, or any text) into the job.
  std::function<void(const std::string&, const ModelChoices&, JobOptions&)> store;
};

std::string ResolutionText(LONG dpi) {
  return std::to_string(dpi) + "dpi";
}

const std::vector<OptionRow>& Rows() {
  // Built on the first call and kept for the life of the process. The order of the rows is the
  // order of --list-options and of the names in error messages.
  static const std::vector<OptionRow> rows = {
      {"copies",
       [](const ModelChoices& m) { return std::vector<std::string>{"1-" + std::to_string(m.maxCopies)}; },
       [](const std::string& v, const ModelChoices&, JobOptions& job) {
         // std::stol cannot throw here: Allowed has passed the text through DecimalIn, so it is
         // one to nine digits.
         job.copies = static_cast<SHORT>(std::stol(v));
       }},
      {"collate", [](const ModelChoices&) { return kOnOff; },
       [](const std::string& v, const ModelChoices&, JobOptions& job) { job.collate = v == "true"; }},
      {"sides", [](const ModelChoices& m) { return m.duplex ? kSides : std::vector<std::string>{kSides[0]}; },
       [](const std::string& v, const ModelChoices&, JobOptions& job) {
         job.duplex = v == kSides[0] ? DMDUP_SIMPLEX : v == kSides[1] ? DMDUP_VERTICAL : DMDUP_HORIZONTAL;
       }},
      {"number-up",
       [](const ModelChoices& m) {
         std::vector<std::string> values;
         for (WORD n : m.numberUps) values.push_back(std::to_string(n));
         return values;
       },
       [](const std::string& v, const ModelChoices&, JobOptions& job) {
         job.numberUp = static_cast<WORD>(std::stoul(v));
       }},
      {"orientation", [](const ModelChoices&) { return kOrientations; },
       [](const std::string& v, const ModelChoices&, JobOptions& job) {
         job.orientation = v == "portrait" ? DMORIENT_PORTRAIT : DMORIENT_LANDSCAPE;
       }},
      {"media",
       [](const ModelChoices& m) {
         std::vector<std::string> names;
         for (const ModelPaper& p : m.papers) names.push_back(p.name);
         // This entry is a description for the listing and for refusals, not a value to match. A
         // value starting with "custom." is handled in Allowed before the names are compared.
         if (TakesCustomSizes(m)) names.push_back(CustomMediaText(m));
         return names;
       },
       [](const std::string& v, const ModelChoices& m, JobOptions& job) {
         // The narrowing to WORD loses nothing, because ParseCustomMedia refuses sizes above
         // 0xFFFF. The return keeps a custom size from being looked up among the paper names.
         if (const auto size = ParseCustomMedia(v); size && IsCustomMedia(v)) {
           job.customSize = std::make_pair(static_cast<WORD>(size->first), static_cast<WORD>(size->second));
           return;
         }
         for (const ModelPaper& p : m.papers)
           if (Lower(p.name) == Lower(v)) job.paperCode = p.code;
       }},
      {"color",
       [](const ModelChoices& m) {
         return m.colorDevice ? std::vector<std::string>{"auto", "color", "mono"}
                              : std::vector<std::string>{"mono"};
       },
       [](const std::string& v, const ModelChoices&, JobOptions& job) {
         // "color" is the remaining case and gives 2. Zero is a real choice here, automatic, and
         // differs from an unset colorMode.
         job.colorMode = v == "auto" ? 0 : v == "mono" ? 1 : 2;
       }},
      {"resolution",
       [](const ModelChoices& m) {
         std::vector<std::string> values;
         for (LONG dpi : m.resolutions) values.push_back(ResolutionText(dpi));
         return values;
       },
       [](const std::string& v, const ModelChoices&, JobOptions& job) {
         // Drops the three characters of "dpi", which are there even if the user left them out,
         // since Allowed answers the table's spelling: "600dpi" becomes 600.
         job.resolution = static_cast<SHORT>(std::stol(v.substr(0, v.size() - 3)));
       }},
      {"reverse", [](const ModelChoices&) { return kOnOff; },
       [](const std::string& v, const ModelChoices&, JobOptions& job) { job.reverse = v == "true"; }},
      {"booklet", [](const ModelChoices&) { return kOnOff; },
       [](const std::string& v, const ModelChoices&, JobOptions& job) { job.booklet = v == "true"; }},
      {"poster",
       [](const ModelChoices& m) {
         std::vector<std::string> names;
         for (const auto& [name, value] : PosterSizes(m)) names.push_back(name);
         return names;
       },
       [](const std::string& v, const ModelChoices& m, JobOptions& job) {
         // Looks the name up in the same list that offered it, so the spelling and the number
         // cannot drift apart. "none" stores 0, which RefuseConflicts treats as no poster.
         for (const auto& [name, value] : PosterSizes(m))
           if (name == v) job.posterSize = value;
       }},
      {"document-name", [](const ModelChoices&) { return std::vector<std::string>{}; },
       [](const std::string& v, const ModelChoices&, JobOptions& job) { job.documentName = v; }},
  };
  return rows;
}

// The value as the table spells it, or nothing when the model does not
// allow it. Copies are a range; media names match in any case; a resolution
// may leave out its "dpi".
std::optional<std::string> Allowed(const OptionRow& row, const std::string& value,
                                   const ModelChoices& model) {
  // A std::string, so that the comparisons below compare text and not pointers.
  const std::string name = row.name;
  if (name == "copies") {
    if (!DecimalIn(value, 1, model.maxCopies)) return std::nullopt;
    return value;
  }
  if (name == "media" && IsCustomMedia(value)) {
    const auto size = ParseCustomMedia(value);
    // Answering nothing here, before the syntax is judged, lets ResolveOptions list the model's
    // papers instead of explaining a custom format the model does not take.
    if (!TakesCustomSizes(model)) return std::nullopt;
    if (!size) FailUsage("-o media=" + value + ": a custom size is written " + CustomMediaText(model));
    // The limits themselves are allowed. Width and length are each held to their own range, and a
    // size that would fit only when turned is refused.
    if (size->first < model.customMinWidth || size->first > model.customMaxWidth ||
        size->second < model.customMinLength || size->second > model.customMaxLength)
      FailUsage("-o media=" + value + ": the printer takes custom sizes " + CustomMediaText(model).substr(13));
    return value;
  }
  const std::vector<std::string> values = row.values(model);
  if (values.empty()) return value;
  std::string wanted = Lower(value);
  // Only a bare number gets the suffix: "600" becomes "600dpi", while "600DPI" is already "600dpi"
  // after Lower and fails DecimalIn because of its letters.
  if (name == "resolution" && DecimalIn(wanted, 1, 1000000)) wanted += "dpi";
  // Answers the table's spelling, not the user's: "TRUE" comes back as "true", which the store
  // functions compare exactly.
  for (const std::string& v : values)
    if (Lower(v) == wanted) return v;
  return std::nullopt;
}

// The imposition options take the whole sheet each: a booklet puts two
// pages on a side and a poster spreads one page over many sheets, so
// neither goes with N-up or with the other. Two of them given together fail
// with one line naming both, as the user wrote them.
void RefuseConflicts(const std::vector<std::pair<std::string, std::string>>& given, const JobOptions& job) {
  const auto spelt = [&](const char* name) {
    std::string text;
    // The search goes on after a match, so a repeated option is quoted with its last value, the
    // one that the job holds.
    for (const auto& [n, v] : given)
      if (n == name) text = "-o " + n + "=" + v;
    return text;
  };
  // Unset options count as their harmless values, and so do booklet=false, poster=none and
  // number-up=1 when given: these conflict with nothing.
  const bool booklet = job.booklet.value_or(false);
  const bool poster = job.posterSize.value_or(0) != 0;
  const bool nup = job.numberUp.value_or(1) > 1;
  if (booklet && poster)
    FailUsage(spelt("booklet") + " and " + spelt("poster") +
              " conflict: a booklet places two pages on each side and a poster spreads one page over several sheets");
  if (booklet && nup)
    FailUsage(spelt("booklet") + " and " + spelt("number-up") +
              " conflict: a booklet places its pages two to a side itself");
  if (poster && nup)
    FailUsage(spelt("poster") + " and " + spelt("number-up") +
              " conflict: a poster enlarges each page over several sheets");
  // The driver prints a poster's tiles one to a sheet whatever the sides,
  // while the job would still ask the printer for two-sided sheets.
  if (poster && job.duplex.value_or(DMDUP_SIMPLEX) != DMDUP_SIMPLEX)
    FailUsage(spelt("poster") + " and " + spelt("sides") +
              " conflict: a poster prints each tile on a sheet of its own, one-sided");
}

}  // namespace

std::optional<std::pair<DWORD, DWORD>> ParseCustomMedia(const std::string& value) {
  if (!IsCustomMedia(value)) return std::nullopt;
  // For "Custom.4x6in" this leaves "4x6in". The unit gives 254000 and leaves "4x6", the numbers
  // become 4000 and 6000 thousandths, and the result is 1016 by 1524 tenths, or 101.6 by 152.4 mm.
  // Lower also lets "4X6IN" through.
  std::string text = Lower(value.substr(7));
  // The unit, in tenths of a millimetre per thousand units: points (lp's
  // default), inches, centimetres and millimetres.
  std::uint64_t tenthsPerThousand = 3528;  // 1 pt = 0.3528 mm
  for (const auto& [unit, factor] : {std::pair<const char*, std::uint64_t>{"mm", 10000}, {"cm", 100000},
                                     {"in", 254000}, {"pt", 3528}}) {
    const std::size_t n = std::char_traits<char>::length(unit);
    // The strict comparison leaves at least one character before the unit. The unit is taken once,
    // from the end, and holds for both numbers; "4inx6in" fails later at the letters in its width.
    if (text.size() > n && text.compare(text.size() - n, n, unit) == 0) {
      tenthsPerThousand = factor;
      text.resize(text.size() - n);
      break;
    }
  }
  // A decimal number with at most three decimals, in thousandths.
  const auto thousandths = [](const std::string& number) -> std::optional<std::uint64_t> {
    const std::size_t dot = number.find('.');
    const std::string whole = number.substr(0, dot);
    const std::string fraction = dot == std::string::npos ? std::string() : number.substr(dot + 1);
    // These limits keep the result below 1000000000, so the multiplication by at most 254000 fits
    // 64 bits, and they keep 3 - fraction.size() below from wrapping round. ".5", "5." and
    // "1.2345" are refused.
    if (whole.empty() || whole.size() > 6 || fraction.size() > 3 || (dot != std::string::npos && fraction.empty()))
      return std::nullopt;
    std::uint64_t v = 0;
    // Filling the fraction up to three digits makes the joined text a count of thousandths: "8.5"
    // is read as "8500". A sign, a second dot or a second "x" fails the digit test.
    for (char c : whole + fraction + std::string(3 - fraction.size(), '0')) {
      if (c < '0' || c > '9') return std::nullopt;
      v = v * 10 + static_cast<std::uint64_t>(c - '0');
    }
    return v;
  };
  const std::size_t x = text.find('x');
  if (x == std::string::npos) return std::nullopt;
  const auto width = thousandths(text.substr(0, x));
  const auto length = thousandths(text.substr(x + 1));
  if (!width || !length) return std::nullopt;
  // Rounded to the nearest tenth of a millimetre.
  const std::uint64_t w = (*width * tenthsPerThousand + 500000) / 1000000;
  const std::uint64_t l = (*length * tenthsPerThousand + 500000) / 1000000;
  // Checked after rounding, so a size too small to reach one tenth is refused like a zero. The
  // upper limit is what the job's WORD fields can hold.
  if (w == 0 || l == 0 || w > 0xFFFF || l > 0xFFFF) return std::nullopt;
  return std::make_pair(static_cast<DWORD>(w), static_cast<DWORD>(l));
}

CommandLine ParseCommandLine(const std::vector<std::string>& args) {
  CommandLine line;
  bool haveDocument = false;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    // Takes the following argument whatever it looks like, even one starting with a dash, and
    // moves i past it so that the loop does not read it again.
    const auto next = [&](const char* what) -> std::string {
      if (i + 1 >= args.size()) FailUsage(a + " needs " + what);
      return args[++i];
    };
    if (a == "-o") {
      std::string option = next("name=value");
      // The first equals sign divides the option, so a value may contain more of them:
      // "document-name=a=b" has the value "a=b". An empty name is refused here, an empty value is
      // not.
      const std::size_t equals = option.find('=');
      if (equals == std::string::npos || equals == 0)
        FailUsage("-o " + option + ": options are written name=value");
      line.options.emplace_back(option.substr(0, equals), option.substr(equals + 1));
    } else if (a.rfind("-o", 0) == 0 && a.size() > 2 && a[2] != '-') {
      // "-oname=value", as lp also takes it.
      const std::string option = a.substr(2);
      const std::size_t equals = option.find('=');
      if (equals == std::string::npos || equals == 0) FailUsage(a + ": options are written name=value");
      line.options.emplace_back(option.substr(0, equals), option.substr(equals + 1));
    } else if (a == "--output") {
      line.output = next("a file name");
      // Kept apart from the name because output has a default: the check against --printer must
      // know whether the user asked for a file.
      line.outputGiven = true;
      if (line.output.empty()) FailUsage("--output needs a file name");
    } else if (a.rfind("--output=", 0) == 0) {
      line.output = a.substr(9);
      line.outputGiven = true;
      if (line.output.empty()) FailUsage("--output needs a file name");
    } else if (a == "--printer") {
      line.printer = next("socket://HOST[:PORT]");
    } else if (a.rfind("--printer=", 0) == 0) {
      line.printer = a.substr(10);
    } else if (a == "--list-options") {
      line.listOptions = true;
    } else if (a == "--dump") {
      line.dump = true;
    } else if (a == "--help" || a == "-h") {
      line.help = true;
    } else if (a.size() > 1 && a[0] == '-') {
      // A lone "-" does not get here and is taken as the document's name. "--" does, as there is
      // no marker for the end of the options.
      FailUsage("unknown argument " + a + " (see --help)");
    } else {
      // A flag and not a test for an empty name, so an empty argument also counts as the one
      // document.
      if (haveDocument) FailUsage("one document at a time: " + line.document + " and " + a);
      line.document = a;
      haveDocument = true;
    }
  }
  if (!line.printer.empty()) {
    std::string problem;
    if (!ParsePrinterUri(line.printer, &problem)) FailUsage("--printer " + line.printer + ": " + problem);
    // A job goes to one place: the printer, or a job file.
    if (line.outputGiven) FailUsage("--printer and --output: the job goes to the printer or into a file, not both");
    if (line.dump) FailUsage("--dump lists a job file; with --printer there is none");
  }
  // Names are checked before a model is needed, and also when --help or --list-options is given.
  // Case counts: "Copies" is unknown.
  for (const auto& option : line.options) {
    const std::string& name = option.first;
    const auto& rows = Rows();
    if (std::none_of(rows.begin(), rows.end(), [&](const OptionRow& r) { return name == r.name; })) {
      std::vector<std::string> names = OptionNames();
      FailUsage("unknown option " + name + " (options: " + JoinValues(names) + ")");
    }
  }
  return line;
}

std::string UsageText() {
  return "usage: kestprint [FILE] [-o name=value ...] [--output JOB | --printer socket://HOST[:PORT]] [--dump]\n"
         "                 [--list-options]\n"
         "Prints FILE (plain text, PNG or JPEG; without FILE a three-page sample) on the\n"
         "\"ZQ Lumora M5530\" printer and writes the job into JOB (default document.prn).\n"
         "  -o name=value   a print option; --list-options shows them all\n"
         "  --printer URI   print to a network printer's raw port (port 9100 unless given),\n"
         "                  through the language monitor and the Standard TCP/IP port\n"
         "  --dump          also write the job's listing beside it (JOB.txt)\n";
}

JobOptions ResolveOptions(const std::vector<std::pair<std::string, std::string>>& options,
                          const ModelChoices& model) {
  JobOptions job;
  for (const auto& option : options) {
    const std::string& name = option.first;
    const std::string& value = option.second;
    const auto& rows = Rows();
    auto row = std::find_if(rows.begin(), rows.end(), [&](const OptionRow& r) { return name == r.name; });
    if (row == rows.end())
      FailUsage("unknown option " + name + " (options: " + JoinValues(OptionNames()) + ")");
    const std::optional<std::string> spelt = Allowed(*row, value, model);
    if (!spelt) {
      FailUsage("-o " + name + "=" + value + ": not a value of " + name +
                " (allowed: " + JoinValues(row->values(model)) + ")");
    }
    // Stores the checked spelling, not the raw value. Options are applied in the order given, so
    // copies=2 followed by copies=3 leaves 3.
    row->store(*spelt, model, job);
  }
  // Comes after the loop because a conflict depends on the final values, whichever order the
  // options were given in.
  RefuseConflicts(options, job);
  return job;
}

std::string ListOptions(const ModelChoices& model) {
  std::string text;
  for (const OptionRow& row : Rows()) {
    const std::vector<std::string> values = row.values(model);
    // Stays "-" for an option that the model's defaults do not name. A line reads, for example,
    // "collate: true, false (default -)".
    std::string defaultValue = "-";
    for (const auto& [name, value] : model.defaults)
      if (name == row.name) defaultValue = value;
    text += std::string(row.name) + ": " + (values.empty() ? std::string("any text") : JoinValues(values)) +
            " (default " + defaultValue + ")\n";
  }
  return text;
}

std::vector<std::string> OptionNames() {
  std::vector<std::string> names;
  for (const OptionRow& row : Rows()) names.push_back(row.name);
  return names;
}

}  // namespace printhost
