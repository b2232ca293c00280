// A printer behind a fake port: it keeps every document and byte the port
// monitor hands it, takes as many bytes per write as the test scripts, answers
// reads from a queue of replies and device-control codes from a table, and
// speaks a little PJL (pjl_conversation.h): with "@PJL USTATUS JOB=ON" in
// force, "@PJL JOB" and "@PJL EOJ" lines with NAME="X" queue the unsolicited
// START and END blocks.
#pragma once

#include <windows.h>

#include <cstdint>
#include <deque>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "pjl_conversation.h"

namespace testsupport {

struct PortDocument {
  std::u16string printer;
  DWORD jobId = 0;
  DWORD level = 0;
  std::u16string name;
  std::u16string datatype;
  std::vector<BYTE> bytes;
  bool ended = false;
};

class ScriptedPrinter {
 public:
  static constexpr DWORD kAll = 0xFFFFFFFFu;

  // ---- script ----
  // Each write takes at most `bytes` (kAll: everything; 0: nothing).
  void TakeUpTo(DWORD bytes);
  // The next writes take these many bytes each, in order, before TakeUpTo's
  // limit applies again.
  void TakePlan(const std::vector<DWORD>& perWrite);
  // The next `count` writes fail with `error` (count 0: every write).
  void FailWrites(DWORD error, unsigned count = 0);
  // The next `count` start-document calls fail with `error`.
  void FailStartDocs(DWORD error, unsigned count = 1);
  // Bytes the next reads hand out, in order (a read takes what fits).
  void QueueReply(const std::string& bytes);
  // The next reads hand out at most these many bytes each, in order (a reply
  // split across reads), before reads take what fits again.
  void ReadPlan(const std::vector<DWORD>& perRead);
  // While held, the END blocks of "@PJL EOJ" lines wait (in order) instead of
  // joining the replies; letting go queues them.
  void HoldJobEnds(bool hold);
  // While held, reads hand out nothing, as a printer that has not answered
  // yet; what is queued meanwhile is handed out once they are let go.
  void HoldReplies(bool hold);
  // The next `count` reads fail with `error` and no bytes (count 0: every read).
  void FailReads(DWORD error, unsigned count = 0);
  // The device identifier text answered for 0x16000C, and behind a 2-byte
  // big-endian length for 0x220414.
  void SetDeviceId(const std::string& text);
  std::string DeviceId() const;
  // The answer of any other device-control code.
  void SetControlAnswer(DWORD code, const std::vector<BYTE>& answer);
  // Once the printer hears a PJL line beginning with `line`, `reply` is
  // queued for the reads, as a printer answers an inquiry (empty: no answer).
  void AnswerPjl(const std::string& line, const std::string& reply);

  // Forgets the documents and bytes taken so far (an open document stays open).
  void Forget();
  // After each write the port monitor overwrites the whole buffer it was
  // handed, as a monitor may that uses it as scratch space.
  void ScribbleOnWrites(bool scribble);
  bool ScribblesOnWrites() const;

  // ---- what happened ----
  std::vector<PortDocument> Documents() const;
  std::vector<BYTE> AllBytes() const;  // every byte taken, documents joined
  std::vector<COMMTIMEOUTS> TimeoutsSet() const;
  std::vector<DWORD> ControlCodes() const;  // every device-control code asked
  std::vector<DWORD> ControlTicks() const;  // GetTickCount() at each of them
  std::vector<std::vector<BYTE>> ControlInputs() const;
  unsigned WriteCalls() const;
  std::vector<DWORD> WriteSizes() const;  // the bytes each write offered, in order
  std::uint64_t BytesTaken() const;  // by every write so far, Forget() or not
  unsigned ReadCalls() const;
  bool DocumentOpen() const;
  std::string PendingReplies() const;

  // ---- the port monitor's side ----
  BOOL StartDoc(LPCWSTR printer, DWORD jobId, DWORD level, const BYTE* docInfo);
  BOOL Write(const BYTE* bytes, DWORD count, DWORD* written);
  BOOL Read(BYTE* buffer, DWORD size, DWORD* read);
  BOOL EndDoc();
  BOOL Control(DWORD code, const BYTE* in, DWORD inSize, BYTE* out, DWORD outSize, DWORD* returned);
  void SetTimeouts(const COMMTIMEOUTS& timeouts);

 private:
  mutable std::mutex lock_;
  DWORD takeUpTo_ = kAll;
  DWORD writeError_ = 0;
  unsigned writeFailures_ = 0;
  bool writesFailForever_ = false;
  DWORD startError_ = 0;
  unsigned startFailures_ = 0;
  DWORD readError_ = 0;
  unsigned readFailures_ = 0;
  bool readsFailForever_ = false;
  bool repliesHeld_ = false;
  std::string replies_;
  std::string deviceId_;
  std::map<DWORD, std::vector<BYTE>> answers_;
  std::vector<PortDocument> documents_;
  bool open_ = false;
  std::vector<COMMTIMEOUTS> timeouts_;
  std::vector<DWORD> codes_;
  std::vector<DWORD> codeTicks_;
  std::deque<DWORD> takePlan_;
  std::deque<DWORD> readPlan_;
  std::vector<std::vector<BYTE>> inputs_;
  unsigned writeCalls_ = 0;
  std::vector<DWORD> writeSizes_;
  bool scribble_ = false;
  std::uint64_t bytesTaken_ = 0;
  unsigned readCalls_ = 0;
  PjlConversation conversation_;  // what it hears and says in PJL
};

}  // namespace testsupport
