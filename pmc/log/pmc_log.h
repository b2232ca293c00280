// The logging interfaces of kestpmc: one process-wide manager, named sessions
// that turn messages into stamped lines, and outputs that write the lines.
// Objects come from the manager and belong to it: callers never destroy them.
#pragma once

#include <cstdarg>
#include <cstdint>

#include "base/pmc_result.h"
#include "base/pmc_string.h"

#if defined(__GNUC__)
#define PMC_PRINTF_FORMAT(fmt, args) __attribute__((format(printf, fmt, args)))
#else
#define PMC_PRINTF_FORMAT(fmt, args)
#endif

namespace NPmcLogging {

// Level bits; a session writes a line only when the line's level shares a bit
// with the session's mask.
enum ELogLevel : std::int32_t {
  kLogError = 1,
  kLogWarn = 2,
  kLogInfo = 4,
  kLogDebug = 8,
  kLogTrace = 16,
  kLogAll = 31,
};

// Header flags: which stamps start a line.
enum EHeader : std::uint32_t {
  kHeaderTime = 1,
  kHeaderProcess = 2,
  kHeaderThread = 4,
  kHeaderAll = 7,
};

}  // namespace NPmcLogging

// The identifier texts that query_interface answers.
namespace NPmcLogIds {
inline constexpr char kLogObject[] = "da74598a-9178-43c9-86c6-cee9988f1b7f";
inline constexpr char kLogOutput[] = "13102460-7602-11d5-82f1-00e02941dfe1";
inline constexpr char kFileLogOutput[] = "2fb9f6c0-7602-11d5-82f1-00e02941dfe1";
inline constexpr char kLogSession[] = "5fe5b960-6b6f-11d5-82ea-00e02941dfe1";
inline constexpr char kLogSessionGroup[] = "a1fc9560-6b6f-11d5-82ea-00e02941dfe1";
inline constexpr char kLogSessionObject[] = "d638c730-6b6f-11d5-82ea-00e02941dfe1";
inline constexpr char kMasterLogSessionObject[] = "34430190-6b77-11d5-82ea-00e02941dfe1";
}  // namespace NPmcLogIds

// Structured log messages; no kind exists yet and sessions refuse them.
class IPmcLogMessage;

// The first five operations of every log interface.
class IPmcLogObject {
 public:
  // Null id or out: -2; an identifier the object does not answer: *out null, -4.
  virtual NPmcResult::ECode query_interface(const char* id, void** out) = 0;
  virtual NPmcResult::ECode get_interface(const char* id, void** out) = 0;
  // Answers -5 on every log object.
  virtual NPmcResult::ECode reserved_operation(void* first, void* second) = 0;
  virtual void destroy() = 0;
  // The output kind or the session name.
  virtual const char* get_name() = 0;

 protected:
  ~IPmcLogObject() = default;
};

class IPmcLogOutput : public IPmcLogObject {
 public:
  // The text that tells this output apart among the manager's outputs.
  virtual const char* get_target() = 0;
  virtual NPmcResult::ECode write(const char* line) = 0;

 protected:
  ~IPmcLogOutput() = default;
};

class IPmcFileLogOutput : public IPmcLogOutput {
 public:
  virtual bool set_max_size(std::uint32_t bytes) = 0;
  virtual NPmcResult::ECode set_file_name(const char* path) = 0;

 protected:
  ~IPmcFileLogOutput() = default;
};

class IPmcLogSession : public IPmcLogObject {
 public:
  virtual NPmcResult::ECode add_output(IPmcLogOutput* output) = 0;
  virtual void set_level(std::uint32_t mask) = 0;
  virtual std::uint32_t get_level() = 0;
  virtual void set_indent(std::uint32_t count) = 0;
  virtual std::uint32_t get_indent() = 0;
  virtual NPmcResult::ECode set_header(std::uint32_t flags) = 0;
  virtual std::uint32_t get_header() = 0;
  // Only 10 and 16.
  virtual NPmcResult::ECode set_radix(std::uint32_t radix) = 0;
  virtual std::uint32_t get_radix() = 0;
  virtual NPmcResult::ECode write_message(NPmcLogging::ELogLevel level, IPmcLogMessage* message) = 0;
  virtual NPmcResult::ECode write(NPmcLogging::ELogLevel level, const char* format, ...)
      PMC_PRINTF_FORMAT(3, 4) = 0;
  virtual NPmcResult::ECode write_va(NPmcLogging::ELogLevel level, const char* format, va_list args)
      PMC_PRINTF_FORMAT(3, 0) = 0;

 protected:
  ~IPmcLogSession() = default;
};

// The master session "All" as the group of every other session.
class IPmcLogSessionGroup : public IPmcLogObject {
 public:
  virtual NPmcResult::ECode attach(IPmcLogSession* session) = 0;
  // The session removed, or null when it was not attached.
  virtual IPmcLogSession* detach(IPmcLogSession* session) = 0;

 protected:
  ~IPmcLogSessionGroup() = default;
};

class IPmcLogOutputFactory {
 public:
  // A new output for target; the kind's fallback output for a null target or
  // when none can be made.
  virtual IPmcLogOutput* create(const char* target, void* properties) = 0;
  // The kind of output it makes ("stdout", "file").
  virtual const char* get_name() = 0;

 protected:
  ~IPmcLogOutputFactory() = default;
};

class IPmcLogManager {
 public:
  // The named session, made (with the settings and outputs of "All") when it
  // does not exist yet; the null session on failure, with the reason in *result.
  virtual IPmcLogSession* create_session(const char* name, IPmcLogOutput* output,
                                         NPmcResult::ECode* result) = 0;
  virtual IPmcLogSessionGroup* get_session_group(const char* name, NPmcResult::ECode* result) = 0;
  virtual IPmcLogSession* create_session(const CPmcString& name, NPmcResult::ECode* result) = 0;
  virtual IPmcLogSessionGroup* get_session_group(const CPmcString& name, NPmcResult::ECode* result) = 0;
  virtual IPmcLogOutput* create_output(const char* kind, const char* target) = 0;
  virtual IPmcLogOutput* get_output(const char* target, NPmcResult::ECode* result) = 0;
  virtual NPmcResult::ECode register_factory(IPmcLogOutputFactory* factory) = 0;
  // Destroys every output and session and returns "All" to its defaults.
  virtual void reset() = 0;

 protected:
  ~IPmcLogManager() = default;
};

extern "C" {
IPmcLogManager* pmc_get_log_manager();
IPmcLogSession* pmc_get_log_session(const char* name);
void pmc_set_log_level(const char* name, std::uint32_t mask);
void pmc_set_log_header(const char* name, std::uint32_t flags);
IPmcLogMessage* pmc_create_log_message();
}

NPmcResult::ECode pmc_log_write(const char* name, NPmcLogging::ELogLevel level, const char* format, ...)
    PMC_PRINTF_FORMAT(3, 4);
NPmcResult::ECode pmc_log_write(const char* name, NPmcLogging::ELogLevel level, IPmcLogMessage* message);
