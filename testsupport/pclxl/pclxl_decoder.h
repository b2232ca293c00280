// A PCL XL stream decoder for tests and tools. It reads the binary binding
// (either byte order) into operators with their typed attributes and embedded
// data, and reports the offset of the first byte it cannot accept. It keeps its
// own tables of tags and names so that a mistake in the renderer's encoder is
// never mirrored here.
#pragma once

#include <cstddef>
#include <cstdint>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "raster_colour.h"

namespace pclxl {

// The bytes of a job: a buffer in memory, or a file read a piece at a time
// so that a job of any size is decoded and checked in constant memory (the
// largest embedded data block aside). Offsets are from the job's start.
class JobBytes {
 public:
  explicit JobBytes(std::span<const std::uint8_t> bytes);
  // Reads the file at `path`; Problem() says when it cannot be opened.
  explicit JobBytes(const std::string& path);
  ~JobBytes();
  JobBytes(const JobBytes&) = delete;
  JobBytes& operator=(const JobBytes&) = delete;

  std::size_t size() const { return size_; }
  // Empty, or what went wrong reading the file ("cannot be read").
  const std::string& Problem() const { return problem_; }
  // The bytes [pos, pos + n), which the caller has checked lie inside the
  // job; valid until the next call. Null only when a file fails to read.
  const std::uint8_t* At(std::size_t pos, std::size_t n) {
    if (pos >= windowStart_ && pos - windowStart_ <= windowEnd_ - windowStart_ &&
        n <= windowEnd_ - pos)
      return windowData_ + (pos - windowStart_);
    return Fill(pos, n);
  }

 private:
  const std::uint8_t* Fill(std::size_t pos, std::size_t n);

  std::size_t size_ = 0;
  std::size_t windowStart_ = 0, windowEnd_ = 0;
  const std::uint8_t* windowData_ = nullptr;
  std::unique_ptr<std::ifstream> file_;
  std::vector<std::uint8_t> buffer_;
  std::string problem_;
};

enum class ElementType : std::uint8_t { kUbyte, kUint16, kUint32, kSint16, kSint32, kReal32 };
enum class Shape : std::uint8_t { kScalar, kArray, kXy, kBox };
enum class ByteOrder : std::uint8_t { kLittleEndian, kBigEndian };

// One attribute value: a scalar, an array, an xy pair or a box of one element type.
struct Value {
  ElementType type = ElementType::kUbyte;
  Shape shape = Shape::kScalar;
  std::vector<std::int64_t> integers;  // the elements of an integer type
  std::vector<float> reals;            // the elements of real32

  std::size_t Count() const;
  bool IsReal() const { return type == ElementType::kReal32; }
  // The type's name as the format spells it: "ubyte", "uint16_array", "real32_xy", "sint16_box".
  std::string TypeName() const;
  // Element i as a number; throws std::out_of_range past the end.
  double Number(std::size_t i = 0) const;
  // Element i of an integer type; throws std::out_of_range past the end and
  // std::logic_error for a real32 value.
  std::int64_t Integer(std::size_t i = 0) const;
  // The elements of a ubyte array as bytes and as text.
  std::vector<std::uint8_t> Bytes() const;
  std::string Text() const;
};

struct Attribute {
  std::uint16_t id = 0;
  std::string_view name;   // empty for an identifier this decoder does not name
  std::size_t offset = 0;  // of the value's data-type tag
  bool longId = false;     // written as attr_uint16 rather than attr_ubyte
  Value value;
};

struct Operator {
  std::uint8_t tag = 0;
  std::string_view name;
  std::size_t offset = 0;             // of the operator tag
  std::vector<Attribute> attributes;  // in stream order
  bool hasData = false;
  bool longDataLength = false;  // dataLength (4-byte length) rather than dataLengthByte
  std::size_t dataOffset = 0;   // of the first embedded byte
  std::size_t dataLength = 0;   // as the stream gives it, also when the data is not kept
  std::vector<std::uint8_t> data;

  const Attribute* Find(std::string_view attributeName) const;
  const Attribute* Find(std::uint16_t attributeId) const;
  bool Has(std::string_view attributeName) const { return Find(attributeName) != nullptr; }
  // The named attribute's value; throws std::out_of_range when it is missing.
  const Value& At(std::string_view attributeName) const;
};

struct DecodeOptions {
  ByteOrder order = ByteOrder::kLittleEndian;
  // The format lets white-space bytes stand between tokens; the package's
  // encoder never writes any, so tests treat them as malformed unless asked.
  bool allowWhitespace = false;
  std::size_t baseOffset = 0;  // added to every reported offset
  // When set, each operator is handed over once its data is read and is not
  // kept in the result, so a stream of any length takes constant memory;
  // answering false stops the decoding there.
  std::function<bool(const Operator&)> each;
  // False: embedded data is stepped over, not copied into Operator::data
  // (for a reader that only follows the operators).
  bool keepData = true;
  // True: input that ends inside an operator's embedded data is no error;
  // decoding stops there, the operator is handed over (its data not kept)
  // and DecodeResult::dataLeft says how many of its bytes are still to come.
  // For a reader that takes a stream in pieces and need not hold a picture's
  // data until the whole of it has come.
  bool cutDataEnds = false;
};

struct DecodeResult {
  std::vector<Operator> operators;
  bool ok = true;
  std::size_t errorOffset = 0;  // of the token that could not be read
  std::string error;
  // Where decoding stopped: the end of the input, the ESC that starts a
  // universal exit, or the error offset.
  std::size_t end = 0;
  bool endedAtEscape = false;
  // With cutDataEnds: the embedded bytes the input ended before (0 when it
  // did not end inside embedded data).
  std::size_t dataLeft = 0;

  // Operators in order, by name.
  std::vector<std::string_view> Names() const;
  // The first / every operator of a name.
  const Operator* First(std::string_view operatorName) const;
  std::vector<const Operator*> All(std::string_view operatorName) const;
};

// Decodes a binary stream that starts after the stream header line.
DecodeResult Decode(std::span<const std::uint8_t> bytes, const DecodeOptions& options = {});
// The same from offset `start` of a job's bytes to their end; offsets are
// reported as options.baseOffset + (position - start).
DecodeResult Decode(JobBytes& bytes, std::size_t start, const DecodeOptions& options = {});

// Names of the format's tokens; empty for an unknown tag or identifier.
std::string_view OperatorName(std::uint8_t tag);
std::string_view AttributeName(std::uint16_t id);

// A whole job file: PJL lines around one or more PCL XL streams.
struct TextLine {
  std::size_t offset = 0;
  std::string text;  // without its line end
};

struct StreamPart {
  TextLine header;  // the stream header line
  ByteOrder order = ByteOrder::kLittleEndian;
  DecodeResult body;
};

struct JobItem {
  enum class Kind : std::uint8_t { kPjl, kStream } kind = Kind::kPjl;
  std::size_t index = 0;  // into Job::pjl or Job::streams
};

struct Job {
  std::vector<TextLine> pjl;
  std::vector<StreamPart> streams;
  std::vector<JobItem> order;  // PJL lines and streams as they follow each other
  bool ok = true;
  std::size_t errorOffset = 0;
  std::string error;

  // All operators of every stream, in order (most jobs hold one stream).
  std::vector<const Operator*> Operators() const;
};

// Splits a job file into PJL lines and streams and decodes each stream; the
// first malformed stream stops the job.
Job DecodeJob(std::span<const std::uint8_t> bytes, bool allowWhitespace = false);
// The same, handing each operator to `each` (with the index of its stream)
// instead of keeping it; answering false stops that stream's decoding.
Job DecodeJobEach(std::span<const std::uint8_t> bytes,
                  const std::function<bool(std::size_t stream, const Operator&)>& each);
// Both over a job's bytes in memory or in its file.
Job DecodeJob(JobBytes& bytes, bool allowWhitespace = false);
Job DecodeJobEach(JobBytes& bytes, const std::function<bool(std::size_t stream, const Operator&)>& each);

// The verdict of the job check: whether a job file is one a printer accepts
// as the published format describes it, and where it first is not.
struct JobCheck {
  bool ok = true;
  std::size_t offset = 0;
  std::string error;
};

// Checks a whole job from this decoder's own tables: PJL lines outside the
// stream, one stream header, one session holding one data source, pages
// inside it (each BeginPage with its required attributes and closed by
// EndPage), embedded data only behind operators that take it, every
// attribute of a data type the format allows it, colours given in the form
// of the colour space in force, and nothing after the end-of-job line.
//
// Then the job against itself: a universal exit opens it and closes its
// stream, an end-of-job line ends it, no attribute line is bare, the
// end-of-job NAME is the JOB NAME, and the PJL header, the job information
// and the pages agree on duplex and binding, copies and collation, colour
// (a MONOCHROME page holds no colour), the pages sent and the sheets.
JobCheck CheckJob(std::span<const std::uint8_t> bytes);
JobCheck CheckJob(JobBytes& bytes);

// What the consistency check needs of each page, gathered one operator at a
// time so that a job's operators need not be kept.
struct PageFacts {
  std::size_t offset = 0;
  std::int64_t duplexMode = -1;  // DuplexPageMode, -1 when not given
  bool simplexMode = false;
  // A colour that is not grey: an RGB colour, a palette entry, or a pixel of
  // an image or raster pattern whose components differ.
  bool colour = false;
  std::size_t colourOffset = 0;
  std::string paper;              // BeginPage's tray and paper: MediaSource, MediaSize, CustomMediaSize
};
class PageFactsCollector {
 public:
  void Take(const Operator& op);
  const std::vector<PageFacts>& Pages() const { return pages_; }

 private:
  struct Space {
    std::int64_t space;
    bool palette;
  };
  void Colour(const Operator& op);

  std::vector<PageFacts> pages_;
  bool open_ = false;
  std::vector<Space> spaces_;  // the colour space in force, one per graphics state pushed
  RasterColour raster_;
};

// The second half of CheckJob on a decoded job that passed the first: false
// with the verdict filled at the first disagreement. The first form reads the
// pages from the job's kept operators, the second takes them as collected.
bool CheckJobConsistency(const Job& job, JobCheck* verdict);
bool CheckJobConsistency(const Job& job, const std::vector<PageFacts>& pages, JobCheck* verdict);

// The readable listing pxldump prints.
std::string FormatJob(const Job& job, bool fullData = false);

}  // namespace pclxl
