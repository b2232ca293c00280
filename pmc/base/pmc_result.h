// The result code of every kestpmc operation. The printer status library passes
// these values through to its own callers unchanged, so they never change.
#pragma once

#include <cstdint>

namespace NPmcResult {

enum ECode : std::int32_t {
  kSuccess = 0,
  kError = -1,
  kInvalidArgument = -2,
  kOutOfMemory = -3,
  kNoInterface = -4,
  kNotImplemented = -5,
  kNotSupported = -6,
  kNoResult = -7,
  kNotInitialized = -8,
  kLogFileError = -10,
  kIndexOutOfRange = -11,
  kSocketCreateFailed = -201,
  kSocketBindFailed = -202,
  kReceiveTimeout = -203,
  kReceiveFailed = -204,
  kSendFailed = -205,
  kSocketLibraryUnavailable = -206,
  kResponseTooBig = -210,
  kMessageTooBig = -211,
  kCannotFragment = -212,
  kDecodeError = -250,
  kRequestIdMismatch = -251,
  kBadObjectId = -401,
};

}  // namespace NPmcResult
