// The job's story told three times over: the PJL header, the job-information
// block behind the stream and the pages themselves must agree on duplex and
// binding, copies and collation, colour, the counts of pages and sheets and
// the job's name. Each value is read from the job's own bytes, never from
// what wrote them.
#include <algorithm>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "pclxl_decoder.h"

namespace pclxl {
namespace {

constexpr std::string_view kConsistencyUel = "\x1b%-12345X";
constexpr std::string_view kInfoPrefix = "@PJL COMMENT ZQJOBINFO ";

// PCL XL colour spaces and duplex binding codes.
constexpr std::int64_t kGraySpace = 1;
constexpr std::int64_t kDuplexHorizontalBinding = 0;  // bound on the top edge: turned on the short edge
constexpr std::int64_t kDuplexVerticalBinding = 1;    // bound on the side: turned on the long edge

std::string_view WithoutUel(std::string_view text) {
  while (text.substr(0, kConsistencyUel.size()) == kConsistencyUel) text.remove_prefix(kConsistencyUel.size());
  return text;
}

// A whole decimal number, or -1.
long long Number(std::string_view text) {
  if (text.empty() || text.size() > 12) return -1;
  long long value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return -1;
    value = value * 10 + (c - '0');
  }
  return value;
}

// The value of NAME="..." in a JOB or EOJ line; `found` says whether it had one.
std::string NameOf(std::string_view line, bool* found) {
  const std::size_t at = line.find(" NAME=\"");
  *found = at != std::string_view::npos;
  if (!*found) return std::string();
  const std::size_t start = at + 7;
  const std::size_t end = line.find('"', start);
  return std::string(line.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start));
}

// An attribute line that carries a key and no value: "@PJL SET X=",
// "@PJL SET JOBATTR=", "@PJL SET JOBATTR="@KEY="" or a bare "@KEY=".
bool IsBareAttribute(std::string_view text) {
  if (text.substr(0, kInfoPrefix.size()) == kInfoPrefix) return false;
  std::string_view value;
  if (text.substr(0, 9) == "@PJL SET ") {
    const std::size_t equals = text.find('=');
    if (equals == std::string_view::npos) return false;
    value = text.substr(equals + 1);
  } else if (text.size() > 1 && text[0] == '@' && text.substr(0, 4) != "@PJL") {
    value = text;
  } else {
    return false;
  }
  if (value.size() >= 2 && value.front() == '"' && value.back() == '"') value = value.substr(1, value.size() - 2);
  return value.empty() || value.back() == '=';
}

// Whether an RGB palette's entries are all grey.
bool GrayPalette(const Attribute& palette) {
  const std::vector<std::uint8_t> bytes = palette.value.Bytes();
  for (std::size_t i = 0; i + 2 < bytes.size(); i += 3)
    if (bytes[i] != bytes[i + 1] || bytes[i] != bytes[i + 2]) return false;
  return true;
}

class Consistency {
 public:
  Consistency(const Job& job, JobCheck* verdict) : job_(job), verdict_(verdict) {}

  bool Run(const std::vector<PageFacts>& pages) {
    ReadPjl();
    return Framing() && Attributes() && Names() && Duplex(pages) && Copies() && Colour(pages) && Counts(pages);
  }

 private:
  bool Fail(std::size_t offset, std::string error) {
    verdict_->ok = false;
    verdict_->offset = offset;
    verdict_->error = std::move(error);
    return false;
  }

  // The header's SET lines, the job-information lines and the JOB and EOJ lines.
  void ReadPjl() {
    bool afterStream = false;
    for (const JobItem& item : job_.order) {
      if (item.kind == JobItem::Kind::kStream) {
        afterStream = true;
        continue;
      }
      const TextLine& line = job_.pjl[item.index];
      const std::string_view text = WithoutUel(line.text);
      if (text.substr(0, kInfoPrefix.size()) == kInfoPrefix) {
        const std::string_view entry = text.substr(kInfoPrefix.size());
        const std::size_t equals = entry.find('=');
        if (equals == std::string_view::npos) continue;
        const std::string key(entry.substr(0, equals));
        if (key == "PAGEINFO") {
          pageInfo_.push_back(line);
        } else if (info_.count(key) == 0) {
          info_[key] = {line.offset, std::string(entry.substr(equals + 1))};
        }
        continue;
      }
      if (!afterStream && text.substr(0, 9) == "@PJL SET ") {
        const std::string_view entry = text.substr(9);
        const std::size_t equals = entry.find('=');
        if (equals != std::string_view::npos && entry.substr(0, equals) != "JOBATTR")
          set_[std::string(entry.substr(0, equals))] = {line.offset, std::string(entry.substr(equals + 1))};
      }
      if (!afterStream && text.substr(0, 8) == "@PJL JOB" && jobLine_ == nullptr) jobLine_ = &line;
      if (text.substr(0, 8) == "@PJL EOJ") eojLine_ = &line;
    }
  }

  // A job opens with a universal exit, and after its stream the universal
  // exit and the end-of-job line close it.
  bool Framing() {
    if (job_.order.empty() || job_.order.front().kind != JobItem::Kind::kPjl ||
        job_.pjl[job_.order.front().index].text.substr(0, kConsistencyUel.size()) != kConsistencyUel)
      return Fail(0, "the job does not open with a universal exit");
    bool afterStream = false;
    bool exited = false;
    bool ended = false;
    std::size_t end = 0;
    for (const JobItem& item : job_.order) {
      if (item.kind == JobItem::Kind::kStream) {
        afterStream = true;
        end = job_.streams[item.index].body.end;
        continue;
      }
      const TextLine& line = job_.pjl[item.index];
      end = line.offset + line.text.size();
      if (!afterStream) continue;
      if (line.text.substr(0, kConsistencyUel.size()) == kConsistencyUel) exited = true;
      const std::string_view text = WithoutUel(line.text);
      if (text.substr(0, 8) == "@PJL EOJ" || text == "@EOJO") ended = true;
    }
    if (!afterStream) return Fail(end, "the job holds no stream");
    if (!exited) return Fail(end, "the job ends without the universal exit behind its stream");
    if (!ended) return Fail(end, "the job ends without its end-of-job line");
    return true;
  }

  bool Attributes() {
    for (const TextLine& line : job_.pjl) {
      if (IsBareAttribute(WithoutUel(line.text)))
        return Fail(line.offset, "a bare attribute line without a value: " + std::string(WithoutUel(line.text)));
    }
    return true;
  }

  bool Names() {
    if (eojLine_ == nullptr) return true;
    bool eojNamed = false, jobNamed = false;
    const std::string eojName = NameOf(eojLine_->text, &eojNamed);
    if (!eojNamed) return true;
    const std::string jobName = jobLine_ != nullptr ? NameOf(jobLine_->text, &jobNamed) : std::string();
    if (!jobNamed || jobName != eojName)
      return Fail(eojLine_->offset, "the end-of-job NAME \"" + eojName + "\" is not the JOB NAME" +
                                        (jobNamed ? " \"" + jobName + "\"" : " (the header names none)"));
    return true;
  }

  bool Duplex(const std::vector<PageFacts>& pages) {
    const auto duplex = set_.find("DUPLEX");
    const auto binding = set_.find("BINDING");
    const auto type = info_.find("DUPLEXTYPE");
    const bool on = duplex != set_.end() && duplex->second.value == "ON";
    if (duplex != set_.end() && !on && duplex->second.value != "OFF")
      return Fail(duplex->second.offset, "DUPLEX=" + duplex->second.value + " is neither ON nor OFF");
    if (binding != set_.end()) {
      if (!on) return Fail(binding->second.offset, "a BINDING line in a job that does not turn duplex on");
      if (binding->second.value != "LONGEDGE" && binding->second.value != "SHORTEDGE")
        return Fail(binding->second.offset, "BINDING=" + binding->second.value + " is neither LONGEDGE nor SHORTEDGE");
    }
    // The binding the job names: the job information's, else the header's.
    std::string kind = on ? "" : "SIMPLEX";
    if (on && binding != set_.end()) kind = binding->second.value == "LONGEDGE" ? "DUPLEX" : "TUMBLE";
    if (type != info_.end() && duplex != set_.end()) {
      const std::string& told = type->second.value;
      if (on ? told == "SIMPLEX" : told != "SIMPLEX")
        return Fail(type->second.offset, "DUPLEXTYPE=" + told + " against DUPLEX=" + duplex->second.value);
      if (!kind.empty() && told != kind)
        return Fail(type->second.offset, "DUPLEXTYPE=" + told + " against BINDING=" + binding->second.value);
      kind = told;
    }
    for (const TextLine& line : pageInfo_) {
      const std::size_t at = line.text.find(":DUPLEX[");
      if (at == std::string::npos || kind.empty() || kind == "SIMPLEX") continue;
      const std::size_t end = line.text.find(']', at);
      const std::string told = line.text.substr(at + 8, end == std::string::npos ? std::string::npos : end - at - 8);
      if (told != kind) return Fail(line.offset, "a page's DUPLEX[" + told + "] in a " + kind + " job");
    }
    for (const PageFacts& page : pages) {
      if (page.duplexMode < 0) continue;
      if (duplex != set_.end() && !on) return Fail(page.offset, "a page turned for duplex in a job with DUPLEX=OFF");
      const std::int64_t wanted = kind == "DUPLEX" ? kDuplexVerticalBinding : kDuplexHorizontalBinding;
      if ((kind == "DUPLEX" || kind == "TUMBLE") && page.duplexMode != wanted)
        return Fail(page.offset, "a page's DuplexPageMode " + std::to_string(page.duplexMode) + " in a " + kind +
                                     " job");
    }
    return true;
  }

  // COPIES asks the printer for uncollated copies, QTY for collated ones;
  // the job information says which it counts as job and page copies.
  bool Copies() {
    const auto copies = set_.find("COPIES");
    const auto qty = set_.find("QTY");
    const auto jobCopies = info_.find("JOBCOPIES");
    const auto pageCopies = info_.find("PAGECOPIES");
    const long long c = copies != set_.end() ? Number(copies->second.value) : 1;
    const long long q = qty != set_.end() ? Number(qty->second.value) : 1;
    if (c < 1) return Fail(copies->second.offset, "COPIES=" + copies->second.value + " is not a count");
    if (q < 1) return Fail(qty->second.offset, "QTY=" + qty->second.value + " is not a count");
    if (c > 1 && q > 1) return Fail(qty->second.offset, "both COPIES and QTY ask for copies");
    // The job information counts the copies the printer makes: collated
    // ones (QTY) as job copies, uncollated ones (COPIES) as page copies;
    // copies the driver makes itself are sent as pages and counted as 1.
    if (jobCopies != info_.end() && Number(jobCopies->second.value) != q)
      return Fail(jobCopies->second.offset, "JOBCOPIES=" + jobCopies->second.value + " against collated copies " +
                                                std::to_string(q));
    if (pageCopies != info_.end() && Number(pageCopies->second.value) != c)
      return Fail(pageCopies->second.offset, "PAGECOPIES=" + pageCopies->second.value +
                                                 " against uncollated copies " + std::to_string(c));
    return true;
  }

  // A page the job information calls monochrome holds no colour. It may
  // draw in an RGB space (an automatic-colour page is recorded as drawn
  // until its colour is known, black text in RGB among it), as long as
  // every colour, palette entry and pixel there is grey.
  bool Colour(const std::vector<PageFacts>& pages) {
    std::vector<const TextLine*> modes;
    for (const TextLine& line : pageInfo_)
      if (line.text.find(":MODE[") != std::string::npos) modes.push_back(&line);
    const bool perPage = modes.size() == pages.size();
    const bool allMono = !modes.empty() && std::all_of(modes.begin(), modes.end(), [](const TextLine* l) {
      return l->text.find(":MODE[MONOCHROME]") != std::string::npos;
    });
    for (std::size_t i = 0; i < pages.size(); ++i) {
      const bool mono = perPage ? modes[i]->text.find(":MODE[MONOCHROME]") != std::string::npos : allMono;
      if (mono && pages[i].colour)
        return Fail(pages[i].colourOffset, "colour on page " + std::to_string(i + 1) + ", which the job calls MONOCHROME");
    }
    return true;
  }

  // PAGEINFO has a line per page sent, MODE[EMPTY] for the blank ones the
  // driver adds; PHYSICALPAGES counts the others. ESTIMATEDSHEETS counts the
  // sheets the pages make: with duplex the next side is a sheet's back unless
  // its paper or tray differs (a paper change closes a sheet early), times
  // the copies the printer makes.
  bool Counts(const std::vector<PageFacts>& pages) {
    const auto physical = info_.find("PHYSICALPAGES");
    // A form registration job lists its form, one page, however many it draws.
    const auto type = info_.find("JOBTYPE");
    if (type != info_.end() && type->second.value == "FORMREGISTRATION") {
      if (pageInfo_.size() > 1)
        return Fail(pageInfo_[1].offset, std::to_string(pageInfo_.size()) + " PAGEINFO lines for one form");
      return true;
    }
    if (!pageInfo_.empty() && pageInfo_.size() != pages.size())
      return Fail(pageInfo_.front().offset, std::to_string(pageInfo_.size()) + " PAGEINFO lines but the job sends " +
                                                std::to_string(pages.size()) + " pages");
    if (physical != info_.end()) {
      long long printed = static_cast<long long>(pages.size());
      if (!pageInfo_.empty())
        printed = std::count_if(pageInfo_.begin(), pageInfo_.end(), [](const TextLine& l) {
          return l.text.find(":MODE[EMPTY]") == std::string::npos && l.text.find("=MODE[EMPTY]") == std::string::npos;
        });
      const long long told = Number(physical->second.value);
      if (pageInfo_.empty() ? told > printed : told != printed)
        return Fail(physical->second.offset, "PHYSICALPAGES=" + physical->second.value + " but the job prints " +
                                                 std::to_string(printed) + " pages that are not blank");
    }
    const auto sheets = info_.find("ESTIMATEDSHEETS");
    if (sheets == info_.end()) return true;
    const auto duplex = set_.find("DUPLEX");
    const bool on = duplex != set_.end() && duplex->second.value == "ON";
    long long copies = 1;
    for (const char* key : {"COPIES", "QTY"}) {
      const auto line = set_.find(key);
      if (line != set_.end()) copies = std::max(copies, Number(line->second.value));
    }
    // The paper a side goes on: the BeginPage's, and the page line's size and tray.
    std::vector<std::string> paper;
    for (std::size_t i = 0; i < pages.size(); ++i) {
      paper.push_back(pages[i].paper);
      if (pageInfo_.size() != pages.size()) continue;
      for (const char* field : {":SIZE[", "=SIZE[", ":INTRAY["}) {
        const std::size_t at = pageInfo_[i].text.find(field);
        if (at != std::string::npos)
          paper.back() += "/" + pageInfo_[i].text.substr(at + 1, pageInfo_[i].text.find(']', at) - at);
      }
    }
    long long made = 0;
    // A mark past the last side (65535) says the paper changed and the job
    // went on printing both sides in the printer.
    const long long side2 = Side2Start();
    if (side2 > 0 && side2 <= static_cast<long long>(pages.size()) + 1) {
      // Two-sided by hand: the first pass prints the backs, the second the
      // fronts; each front's sheet carries at most one back.
      const long long backs = std::min<long long>(side2 - 1, static_cast<long long>(pages.size()));
      made = std::max(backs, static_cast<long long>(pages.size()) - backs);
    } else {
      for (std::size_t i = 0; i < pages.size(); ++i) {
        ++made;
        const bool back = on && i + 1 < pages.size() && paper[i + 1] == paper[i];
        if (back) ++i;
      }
    }
    made *= copies;
    if (Number(sheets->second.value) != made)
      return Fail(sheets->second.offset,
                  "ESTIMATEDSHEETS=" + sheets->second.value + " but the pages make " + std::to_string(made) + " sheets");
    return true;
  }

  // Where a job printed two-sided by hand starts its fronts (the header's
  // side-2 mark, 1-based), or -1 when it has none or it was cancelled.
  long long Side2Start() const {
    const auto mark = set_.find("IWASIDE2START");
    if (mark == set_.end()) return -1;
    std::string_view value = mark->second.value;
    while (!value.empty() && value.front() == ' ') value.remove_prefix(1);
    const long long start = Number(value);
    return start >= 1 ? start : -1;
  }

  struct Entry {
    std::size_t offset = 0;
    std::string value;
  };
  const Job& job_;
  JobCheck* verdict_;
  std::map<std::string, Entry> set_;   // the header's "@PJL SET KEY=value"
  std::map<std::string, Entry> info_;  // the job information's "KEY=value"
  std::vector<TextLine> pageInfo_;
  const TextLine* jobLine_ = nullptr;
  const TextLine* eojLine_ = nullptr;
};

}  // namespace

void PageFactsCollector::Take(const Operator& op) {
  if (op.name == "BeginPage") {
    PageFacts page;
    page.offset = op.offset;
    if (const Attribute* mode = op.Find("DuplexPageMode"); mode != nullptr && !mode->value.IsReal())
      page.duplexMode = mode->value.Integer();
    page.simplexMode = op.Has("SimplexPageMode");
    for (const char* name : {"MediaSource", "MediaSize", "CustomMediaSize"}) {
      page.paper += '/';
      const Attribute* a = op.Find(name);
      if (a == nullptr) continue;
      for (std::size_t k = 0; k < a->value.Count(); ++k) page.paper += std::to_string(a->value.Number(k)) + ",";
    }
    pages_.push_back(page);
    open_ = true;
    spaces_.assign(1, Space{kGraySpace, false});
    raster_.End();
    return;
  }
  if (op.name == "EndPage") open_ = false;
  if (!open_) return;
  Colour(op);
}

// Follows the colour space in force and marks the page at its first colour.
void PageFactsCollector::Colour(const Operator& op) {
  if (op.name == "PushGS") {
    spaces_.push_back(spaces_.back());
    return;
  }
  if (op.name == "PopGS") {
    if (spaces_.size() > 1) spaces_.pop_back();
    return;
  }
  const Attribute* space = op.name == "SetColorSpace" ? op.Find("ColorSpace") : nullptr;
  if (space != nullptr && !space->value.IsReal()) spaces_.back() = Space{space->value.Integer(), op.Has("PaletteData")};
  if (op.name == "BeginImage" || op.name == "BeginRastPattern") {
    raster_.Begin(op, spaces_.back().space != kGraySpace && !spaces_.back().palette);
    return;
  }
  if (op.name == "EndImage" || op.name == "EndRastPattern") {
    raster_.End();
    return;
  }
  PageFacts& page = pages_.back();
  if (page.colour) return;
  bool colour = false;
  if (op.name == "ReadImage" || op.name == "ReadRastPattern") {
    colour = raster_.BlockHasColour(op);
  } else if (op.name == "SetColorSpace") {
    // An RGB space alone is no colour (black text may be sent in RGB); a
    // palette with a colour in it is.
    const Attribute* palette = op.Find("PaletteData");
    colour = space != nullptr && !space->value.IsReal() && space->value.Integer() != kGraySpace && palette != nullptr &&
             !GrayPalette(*palette);
  } else if (const Attribute* rgb = op.Find("RGBColor"); rgb != nullptr && rgb->value.Count() == 3) {
    colour = rgb->value.Number(0) != rgb->value.Number(1) || rgb->value.Number(0) != rgb->value.Number(2);
  }
  if (colour) {
    page.colour = true;
    page.colourOffset = op.offset;
  }
}

bool CheckJobConsistency(const Job& job, const std::vector<PageFacts>& pages, JobCheck* verdict) {
  return Consistency(job, verdict).Run(pages);
}

bool CheckJobConsistency(const Job& job, JobCheck* verdict) {
  PageFactsCollector collector;
  for (const Operator* op : job.Operators()) collector.Take(*op);
  return CheckJobConsistency(job, collector.Pages(), verdict);
}

}  // namespace pclxl
