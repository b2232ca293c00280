// The PJL reply parser under libFuzzer: any byte stream, cut into reads at
// points the input chooses, fed as the reply reader feeds it to a port with
// two queued jobs whose identifiers the stream may name. Input: one byte n
// (taken modulo 8), n little-endian 16-bit cut offsets, then the stream.
#include <platform/testing.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "jobs/lm_jobs.h"
#include "lm_helpers.h"
#include "lm_model_table.h"
#include "ports/lm_ports.h"
#include "replies/lm_replies.h"

namespace {

constexpr char kFuzzFirstId[] = "030000000000C6A000000001";
constexpr char kFuzzSecondId[] = "030000000000C6A000000002";

bool Attach() {
  // The parser's pauses (job names, pushes, the queue's end) pass at once.
  platform::testing::SetClockSpeed(1e6);
  return LM_ProcessAttach(nullptr) != FALSE;
}

void QueueJob(PortRecord* record, DWORD jobId, const char* id) {
  LM_AppendJobEntry(record, jobId);
  if (record->queueTail == nullptr) return;
  std::strcpy(record->queueTail->firstId, id);
  std::strcpy(record->queueTail->secondId, id);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const bool attached = Attach();
  if (!attached || size == 0) return 0;
  const std::size_t cuts = data[0] % 8;
  if (size < 1 + 2 * cuts) return 0;
  std::vector<std::size_t> offsets;
  for (std::size_t i = 0; i < cuts; ++i) offsets.push_back(data[1 + 2 * i] | (data[2 + 2 * i] << 8));
  const std::string stream(reinterpret_cast<const char*>(data) + 1 + 2 * cuts, size - 1 - 2 * cuts);
  for (std::size_t& at : offsets) at = stream.empty() ? 0 : at % (stream.size() + 1);
  std::sort(offsets.begin(), offsets.end());
  offsets.push_back(stream.size());

  PortRecord* record = LM_CreatePortRecord(u"LPT9:", u"P1");
  if (record == nullptr) return 0;
  LM_SetModelMask(&record->modelMaskLow, &record->modelMaskHigh, 0, LM_OWN_MODEL_HIGH);
  record->statusRequest = 1;
  record->postScriptJob = stream.size() % 2;
  QueueJob(record, 7, kFuzzFirstId);
  QueueJob(record, 8, kFuzzSecondId);
  std::size_t from = 0;
  for (std::size_t i = 0; i < offsets.size(); ++i) {
    // A read ends at its first zero byte, as the reply reader's text does.
    const std::string piece = stream.substr(from, offsets[i] - from);
    LM_FeedReplies(record, piece.c_str(), (i % 2) != 0);
    from = offsets[i];
    if (record->replyCarry != nullptr && std::strlen(record->replyCarry) > LM_READ_LIMIT) __builtin_trap();
    const PjlReplyState* state = record->replyState;
    if (state->lastResult != LM_PJL_COMPLETE && state->lastResult != LM_PJL_MORE) __builtin_trap();
  }
  LM_DropJobQueue(record, FALSE);
  LM_DestroyPortRecord(record);
  return 0;
}
