// The job check: a whole job file against the published PCL XL format
// (protocol class 2.1) and the PJL that frames it. Its tables are its own:
// which data types each attribute may take, which attributes an operator
// requires, which operators carry embedded data and where each may stand.
#include <algorithm>
#include <string>
#include <vector>

#include "pclxl_decoder.h"

namespace pclxl {
namespace {

// Decides whether a whole job is well formed and reports the first problem by the order of its
// checks, with an offset where one is known. CheckJob decodes the job once, and a callback feeds
// each operator of the first stream to StreamChecker, a state machine over session, data source
// and page, and the operators of all streams to a collector of page facts. Only after decoding
// does it walk the PJL lines and the stream in job order, where the checker's verdict takes its
// turn. The comparison of the job with the collected page facts comes last, when nothing else has
// failed.
constexpr std::string_view kCheckUel = "\x1b%-12345X";

// The data types an attribute may take.
struct AttributeTypes {
  std::string_view attribute;
  // Spelt as Value::TypeName spells them, since CheckAttributes compares the texts.
  std::vector<std::string_view> types;
};

// Built on the first call and shared by later ones. An attribute missing from this table is
// refused on any operator, so a new attribute name needs a row here as well.
const std::vector<AttributeTypes>& AllowedTypes() {
  static const std::vector<AttributeTypes> table = {
      {"PaletteDepth", {"ubyte"}},
      {"ColorSpace", {"ubyte"}},
      {"NullBrush", {"ubyte"}},
      {"NullPen", {"ubyte"}},
      {"PaletteData", {"ubyte_array"}},
      {"PatternSelectID", {"sint16"}},
      {"GrayLevel", {"ubyte", "real32"}},
      {"RGBColor", {"ubyte_array", "real32_array"}},
      {"PatternOrigin", {"sint16_xy"}},
      {"NewDestinationSize", {"uint16_xy"}},
      {"PrimaryArray", {"ubyte_array", "real32_array"}},
      {"PrimaryDepth", {"ubyte"}},
      {"AllObjectTypes", {"ubyte"}},
      {"TextObjects", {"ubyte"}},
      {"VectorObjects", {"ubyte"}},
      {"RasterObjects", {"ubyte"}},
      {"DeviceMatrix", {"ubyte"}},
      {"DitherMatrixDataType", {"ubyte"}},
      {"DitherOrigin", {"sint16_xy"}},
      {"MediaDestination", {"ubyte", "ubyte_array"}},
      {"MediaSize", {"ubyte", "ubyte_array"}},
      {"MediaSource", {"ubyte"}},
      {"MediaType", {"ubyte_array"}},
      {"Orientation", {"ubyte"}},
      {"PageAngle", {"sint16", "real32"}},
      {"PageOrigin", {"uint16_xy", "sint16_xy", "real32_xy"}},
      {"PageScale", {"ubyte_xy", "uint16_xy", "real32_xy"}},
      {"ROP3", {"ubyte"}},
      {"TxMode", {"ubyte"}},
      {"CustomMediaSize", {"uint16_xy", "real32_xy"}},
      {"CustomMediaSizeUnits", {"ubyte"}},
      {"PageCopies", {"uint16"}},
      {"DitherMatrixSize", {"uint16_xy"}},
      {"DitherMatrixDepth", {"ubyte"}},
      {"SimplexPageMode", {"ubyte"}},
      {"DuplexPageMode", {"ubyte"}},
      {"DuplexPageSide", {"ubyte"}},
      {"ArcDirection", {"ubyte"}},
      {"BoundingBox", {"ubyte_box", "uint16_box", "sint16_box", "real32_box"}},
      {"DashOffset", {"uint16", "sint16", "real32"}},
      {"EllipseDimension", {"ubyte_xy", "uint16_xy", "real32_xy"}},
      {"EndPoint", {"ubyte_xy", "uint16_xy", "sint16_xy", "real32_xy"}},
      {"FillMode", {"ubyte"}},
      {"LineCapStyle", {"ubyte"}},
      {"LineJoinStyle", {"ubyte"}},
      {"MiterLength", {"ubyte", "uint16"}},
      {"LineDashStyle", {"ubyte_array", "uint16_array", "sint16_array", "real32_array"}},
      {"PenWidth", {"ubyte", "uint16", "real32"}},
      {"Point", {"ubyte_xy", "uint16_xy", "sint16_xy", "real32_xy"}},
      {"NumberOfPoints", {"ubyte", "uint16"}},
      {"SolidLine", {"ubyte"}},
      {"StartPoint", {"ubyte_xy", "uint16_xy", "sint16_xy", "real32_xy"}},
      {"PointType", {"ubyte"}},
      {"ControlPoint1", {"ubyte_xy", "uint16_xy", "sint16_xy", "real32_xy"}},
      {"ControlPoint2", {"ubyte_xy", "uint16_xy", "sint16_xy", "real32_xy"}},
      {"ClipRegion", {"ubyte"}},
      {"ClipMode", {"ubyte"}},
      {"ColorDepth", {"ubyte"}},
      {"BlockHeight", {"uint16"}},
      {"ColorMapping", {"ubyte"}},
      {"CompressMode", {"ubyte"}},
      {"DestinationBox", {"uint16_box", "sint16_box", "real32_box"}},
      {"DestinationSize", {"uint16_xy"}},
      {"PatternPersistence", {"ubyte"}},
      {"PatternDefineID", {"sint16"}},
      {"SourceHeight", {"uint16"}},
      {"SourceWidth", {"uint16"}},
      {"StartLine", {"uint16"}},
      {"PadBytesMultiple", {"ubyte"}},
      {"BlockByteLength", {"uint32"}},
      {"NumberOfScanLines", {"uint16"}},
      {"ColorTreatment", {"ubyte"}},
      {"CommentData", {"ubyte_array", "uint16_array"}},
      {"DataOrg", {"ubyte"}},
      {"Measure", {"ubyte"}},
      {"SourceType", {"ubyte"}},
      {"UnitsPerMeasure", {"uint16_xy", "real32_xy"}},
      {"QueryKey", {"ubyte_array"}},
      {"StreamName", {"ubyte_array", "uint16_array"}},
      {"StreamDataLength", {"uint32"}},
      {"ErrorReport", {"ubyte"}},
      {"IOReadTimeOut", {"uint32"}},
      {"CharAngle", {"sint16", "real32"}},
      {"CharCode", {"uint16"}},
      {"CharDataSize", {"uint16", "uint32"}},
      {"CharScale", {"ubyte_xy", "uint16_xy", "real32_xy"}},
      {"CharShear", {"ubyte_xy", "uint16_xy", "sint16_xy", "real32_xy"}},
      {"CharSize", {"ubyte", "uint16", "real32"}},
      {"FontHeaderLength", {"uint16"}},
      {"FontName", {"ubyte_array"}},
      {"FontFormat", {"ubyte"}},
      {"SymbolSet", {"uint16"}},
      {"TextData", {"ubyte_array", "uint16_array"}},
      {"CharSubModeArray", {"ubyte_array"}},
      {"WritingMode", {"ubyte"}},
      {"XSpacingData", {"ubyte_array", "sint16_array", "uint16_array"}},
      {"YSpacingData", {"ubyte_array", "sint16_array", "uint16_array"}},
      {"CharBoldValue", {"real32"}},
  };
  return table;
}

// Operators that carry embedded data behind them.
constexpr std::string_view kDataOperators[] = {"ReadImage",  "ReadRastPattern", "ReadChar",     "ReadFontHeader",
                                                "ReadStream", "LinePath",        "LineRelPath",  "BezierPath",
                                                "BezierRelPath", "ScanLineRel",  "PassThrough"};

// Operators that may stand between pages, inside the data source.
constexpr std::string_view kBetweenPages[] = {"Comment",         "BeginStream",     "ReadStream",    "EndStream",
                                              "RemoveStream",    "BeginFontHeader", "ReadFontHeader", "EndFontHeader",
                                              "BeginChar",       "ReadChar",        "EndChar",        "RemoveFont",
                                              "BeginPage",       "CloseDataSource"};

// Operators that frame the session, its data source and its pages.
constexpr std::string_view kFraming[] = {"BeginSession", "EndSession",     "OpenDataSource",
                                         "CloseDataSource", "BeginPage",   "EndPage"};

// The colour spaces whose colours are given by one grey value or three RGB values.
constexpr std::int64_t kCheckGray = 1;
constexpr std::int64_t kCheckRgb = 2;

// Taking the array by reference lets its length come from its type, so a table can grow without a
// count to update.
template <std::size_t N>
bool OneOf(const std::string_view (&list)[N], std::string_view name) {
  return std::find(std::begin(list), std::end(list), name) != std::end(list);
}

bool IsPjlText(std::string_view text) {
  while (text.substr(0, kCheckUel.size()) == kCheckUel) text.remove_prefix(kCheckUel.size());
  // A line of nothing but universal exits is empty by now and passes. That is needed for the exit
  // straight before a stream header, which the splitter stores as a line of its own. Text shorter
  // than four characters compares unequal without going out of range.
  return text.empty() || text.substr(0, 4) == "@PJL";
}

// The end-of-job line: "@PJL EOJ" or the short form "@EOJO", after any universal exits.
bool IsEndOfJob(std::string_view text) {
  while (text.substr(0, kCheckUel.size()) == kCheckUel) text.remove_prefix(kCheckUel.size());
  // The long form is matched as a prefix, so parameters may follow "@PJL EOJ"; the short form must
  // be the whole line.
  return text.substr(0, 8) == "@PJL EOJ" || text == "@EOJO";
}

// The stream's operators in the order the format lets them stand.
class StreamChecker {
 public:
  // The verdict belongs to the caller and must outlive the checker. It is written only on failure,
  // so its ok flag tells the caller whether to go on.
  explicit StreamChecker(JobCheck* verdict) : verdict_(verdict) {}

  // Takes the operators one by one in stream order. After a false result it must not be called
  // again: a later failure would overwrite the first, and the state may already have moved on.
  bool Check(const Operator& op) {
    const std::string_view name = op.name;
    if (name.empty()) return Fail(op.offset, "an operator the format does not define");
    // Comes before the question of place, so a misplaced operator with a wrongly typed attribute
    // is reported for the attribute. The data can be judged here because the decoder hands an
    // operator over only after reading its data.
    if (!CheckAttributes(op) || !CheckData(op)) return false;
    switch (state_) {
      case State::kBeforeSession:
        if (name != "BeginSession") return Fail(op.offset, std::string(name) + " before BeginSession");
        if (!Requires(op, {"UnitsPerMeasure", "Measure"})) return false;
        state_ = State::kSession;
        return true;
      // Entered twice, after BeginSession and again after CloseDataSource; openedSource_ tells the
      // two apart. A second OpenDataSource is refused, and so is an EndSession before any data
      // source was opened.
      case State::kSession:
        if (name == "Comment") return true;
        if (name == "OpenDataSource" && !openedSource_) {
          openedSource_ = true;
          state_ = State::kSource;
          return Requires(op, {"SourceType", "DataOrg"});
        }
        if (name == "EndSession" && openedSource_) {
          state_ = State::kEnded;
          return true;
        }
        return Fail(op.offset, std::string(name) + " outside the data source");
      case State::kSource:
        // SetPenSource here, for example, fails as standing outside a page. Of the operators let
        // through, BeginPage and CloseDataSource change the state and the rest leave it as it is.
        if (!OneOf(kBetweenPages, name)) return Fail(op.offset, std::string(name) + " outside a page");
        if (name == "BeginPage") {
          if (!Requires(op, {"Orientation"})) return false;
          // A custom size counts only together with its units; either one alone does not replace
          // MediaSize.
          if (!op.Has("MediaSize") && !(op.Has("CustomMediaSize") && op.Has("CustomMediaSizeUnits")))
            return Fail(op.offset, "BeginPage without MediaSize or CustomMediaSize and its units");
          // Each page starts with a single grey entry without a palette, so colour spaces left
          // pushed by the page before cannot leak into this one.
          colorSpaces_.assign(1, Space{kCheckGray, false});
          state_ = State::kPage;
        } else if (name == "CloseDataSource") {
          state_ = State::kSession;
        }
        return true;
      case State::kPage:
        if (name == "EndPage") {
          state_ = State::kSource;
          return true;
        }
        // EndPage has been dealt with above, so this catches the other framing operators, such as
        // a BeginPage inside an open page. Whatever else the format defines may stand in a page
        // and goes on to the colour check.
        if (OneOf(kFraming, name)) return Fail(op.offset, std::string(name) + " inside a page");
        return CheckColors(op);
      case State::kEnded:
        return Fail(op.offset, std::string(name) + " after EndSession");
    }
    return false;
  }

  // To be called once after the last operator, and only while the verdict is still good, since it
  // would overwrite an earlier failure. It catches what no single operator can show: a stream that
  // simply stops.
  bool Finish(std::size_t end) {
    if (state_ == State::kEnded) return true;
    // An open page is named as such; the other unfinished states share the second wording.
    const char* where = state_ == State::kPage ? "inside a page" : "before EndSession";
    return Fail(end, std::string("the stream ends ") + where);
  }

 private:
  enum class State { kBeforeSession, kSession, kSource, kPage, kEnded };
  struct Space {
    std::int64_t space;
    // Set when SetColorSpace carried PaletteData; the brush and pen checks are then skipped.
    bool palette;
  };

  // Replaces whatever the verdict held and returns false in every case, so the callers must stop
  // at the first failure.
  bool Fail(std::size_t offset, std::string error) {
    verdict_->ok = false;
    verdict_->offset = offset;
    verdict_->error = std::move(error);
    return false;
  }

  // Names the first missing attribute in the order of the list, and points at the operator because
  // an absent attribute has no offset.
  bool Requires(const Operator& op, std::initializer_list<std::string_view> names) {
    for (std::string_view required : names) {
      if (!op.Has(required)) return Fail(op.offset, std::string(op.name) + " without " + std::string(required));
    }
    return true;
  }

  bool CheckAttributes(const Operator& op) {
    for (const Attribute& a : op.attributes) {
      const auto& table = AllowedTypes();
      // The lookup goes by attribute name alone, whatever operator carries it. The empty name is
      // tested below before the row is used.
      const auto row = std::find_if(table.begin(), table.end(),
                                    [&](const AttributeTypes& t) { return t.attribute == a.name; });
      if (a.name.empty() || row == table.end())
        return Fail(a.offset, "attribute " + std::to_string(a.id) + " the format does not define");
      const std::string type = a.value.TypeName();
      // PageCopies given as a ubyte fails here, because its row lists uint16 alone; a smaller type
      // is not accepted in place of a wider one.
      if (std::find(row->types.begin(), row->types.end(), type) == row->types.end())
        return Fail(a.offset, std::string(a.name) + " as " + type + ", which the format does not allow");
    }
    return true;
  }

  bool CheckData(const Operator& op) {
    // The test works one way: data behind an operator outside the table is refused, while an
    // operator in the table may come without any.
    const bool takes = OneOf(kDataOperators, op.name);
    if (op.hasData && !takes) return Fail(op.dataOffset, std::string(op.name) + " takes no embedded data");
    return true;
  }

  // The colour space in force and the colours of brush and pen.
  bool CheckColors(const Operator& op) {
    if (op.name == "PushGS") {
      // The copy becomes the new top, so a SetColorSpace after PushGS changes that copy and PopGS
      // brings the earlier space back.
      colorSpaces_.push_back(colorSpaces_.back());
      return true;
    }
    if (op.name == "PopGS") {
      // The bottom entry is never removed, so back() stays valid; a PopGS without a matching
      // PushGS changes nothing.
      if (colorSpaces_.size() > 1) colorSpaces_.pop_back();
      return true;
    }
    if (op.name == "SetColorSpace") {
      const Attribute* space = op.Find("ColorSpace");
      if (space == nullptr) return Fail(op.offset, "SetColorSpace without ColorSpace");
      // Reading an integer cannot throw for a real32 value here, since CheckAttributes let
      // ColorSpace through only as a ubyte. The top entry is replaced as a whole, so a palette
      // from an earlier SetColorSpace does not carry over.
      colorSpaces_.back() = Space{space->value.Integer(), op.Has("PaletteData")};
      return true;
    }
    if (op.name != "SetBrushSource" && op.name != "SetPenSource") return true;
    const Space& current = colorSpaces_.back();
    if (current.palette) return true;
    // GrayLevel after a ColorSpace of 2 fails here, and RGBColor under the page's initial grey
    // fails in the next test. Under any other space without a palette only the number of
    // components is checked.
    if (current.space == kCheckRgb && op.Has("GrayLevel"))
      return Fail(op.offset, std::string(op.name) + " with a grey level under an RGB colour space");
    if (current.space == kCheckGray && op.Has("RGBColor"))
      return Fail(op.offset, std::string(op.name) + " with an RGB colour under a grey colour space");
    const Attribute* rgb = op.Find("RGBColor");
    // Counts elements, not bytes, so three ubytes and three real32 values both pass, while an
    // array of four is reported with its count.
    if (rgb != nullptr && rgb->value.Count() != 3)
      return Fail(rgb->offset, "RGBColor of " + std::to_string(rgb->value.Count()) + " components");
    return true;
  }

  JobCheck* verdict_;
  State state_ = State::kBeforeSession;
  // Stays set after the data source closes, which is how the session state knows that EndSession
  // may follow.
  bool openedSource_ = false;
  // Never empty: it starts with one entry, BeginPage resets it to one, and PopGS keeps the last.
  std::vector<Space> colorSpaces_{Space{kCheckGray, false}};
};

}  // namespace

JobCheck CheckJob(std::span<const std::uint8_t> bytes) {
  JobBytes source(bytes);
  // The source only has to live for this call; the check's result is returned by value.
  return CheckJob(source);
}

JobCheck CheckJob(JobBytes& bytes) {
  JobCheck verdict;
  // Has to come before the size test: when a file cannot be opened, the constructor of JobBytes
  // returns before it sets the size, and the real problem would be lost.
  if (!bytes.Problem().empty()) {
    verdict.ok = false;
    verdict.error = "the job file " + bytes.Problem();
    return verdict;
  }
  // Without this test an empty job would decode without error and be reported further down as
  // holding 0 streams.
  if (bytes.size() == 0) {
    verdict.ok = false;
    verdict.error = "the job is empty";
    return verdict;
  }
  // The first stream's operators are checked as they are decoded and not
  // kept, so a job of any length takes constant memory; the checker's
  // verdict waits until the job's own order reaches the stream.
  JobCheck streamVerdict;
  StreamChecker checker(&streamVerdict);
  PageFactsCollector pages;
  // Returns true even after a failed check, so decoding runs to the end of the job and an error in
  // the bytes themselves is still found. The page facts are gathered from every stream, whatever
  // the checker has said.
  const Job job = DecodeJobEach(bytes, [&](std::size_t stream, const Operator& op) {
    // Testing ok first keeps the first failure from being overwritten by later operators.
    if (stream == 0 && streamVerdict.ok) checker.Check(op);
    pages.Take(op);
    return true;
  });
  // An error from the decoder outranks a failure the checker has already noted, even one at an
  // earlier offset.
  if (!job.ok) {
    verdict.ok = false;
    verdict.offset = job.errorOffset;
    verdict.error = job.error;
    return verdict;
  }
  // From here on there is exactly one stream, the one the checker has seen. The message gives the
  // number found and no offset is set, since the problem belongs to no single place.
  if (job.streams.size() != 1) {
    verdict.ok = false;
    verdict.error = "the job holds " + std::to_string(job.streams.size()) + " streams, not one";
    return verdict;
  }
  bool ended = false;
  for (const JobItem& item : job.order) {
    if (item.kind == JobItem::Kind::kStream) {
      if (ended) {
        verdict.ok = false;
        verdict.offset = job.streams[item.index].header.offset;
        verdict.error = "a stream after the end of the job";
        return verdict;
      }
      // The order of the two tests matters: Finish runs only on a verdict that is still good, and
      // if it fails it has just written the verdict returned here.
      if (!streamVerdict.ok || !checker.Finish(job.streams[item.index].body.end)) return streamVerdict;
      continue;
    }
    const TextLine& line = job.pjl[item.index];
    // Once the end-of-job line has been seen, any further line fails, whatever its text.
    if (ended) {
      verdict.ok = false;
      verdict.offset = line.offset;
      verdict.error = "bytes after the end-of-job line";
      return verdict;
    }
    // Plain assignment is enough, as this line is reached only while ended is false. It must come
    // before the PJL test: "@EOJO" does not begin with "@PJL" and would otherwise be refused.
    ended = IsEndOfJob(line.text);
    if (!ended && !IsPjlText(line.text)) {
      verdict.ok = false;
      verdict.offset = line.offset;
      verdict.error = "neither a PJL line nor a stream header";
      return verdict;
    }
  }
  // Reached only with a good verdict, which this call may still turn into a failure. The job's
  // operator lists are empty by now because the callback consumed them, so what the pages held is
  // passed in separately.
  CheckJobConsistency(job, pages.Pages(), &verdict);
  return verdict;
}

}  // namespace pclxl
