// What the common dialogs share: the calling thread's extended error and the
// split of a path into its folder, name and extension.
#pragma once

#include <windows.h>

#include <cstddef>
#include <deque>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace platform::comdlg {

// Sets what CommDlgExtendedError answers on this thread.
void SetExtendedError(DWORD error);

// Offsets into a path: where the file name starts (after the last '\', '/'
// or ':') and where its extension starts (after the name's last '.'; 0 when
// the name has none, the path's length when it ends with the dot).
struct NameOffsets {
  std::size_t name = 0;
  std::size_t extension = 0;
};
NameOffsets SplitPath(const std::basic_string<WCHAR>& path);

// The answers a test scripted for one kind of dialog, taken in order, and
// the records of the dialogs shown.
template <class AnswerT, class RecordT>
class Script {
 public:
  void Push(const AnswerT& answer) {
    std::lock_guard<std::mutex> guard(lock_);
    answers_.push_back(answer);
  }
  std::optional<AnswerT> Next() {
    std::lock_guard<std::mutex> guard(lock_);
    if (answers_.empty()) return std::nullopt;
    AnswerT a = answers_.front();
    answers_.pop_front();
    return a;
  }
  void Record(RecordT record) {
    std::lock_guard<std::mutex> guard(lock_);
    shown_.push_back(std::move(record));
  }
  std::vector<RecordT> Shown() {
    std::lock_guard<std::mutex> guard(lock_);
    return shown_;
  }
  std::size_t Pending() {
    std::lock_guard<std::mutex> guard(lock_);
    return answers_.size();
  }
  void Reset() {
    std::lock_guard<std::mutex> guard(lock_);
    answers_.clear();
    shown_.clear();
  }

 private:
  std::mutex lock_;
  std::deque<AnswerT> answers_;
  std::vector<RecordT> shown_;
};

// Forget answers and records (testing_comctl.h ResetCommonDialogs).
void ResetFileDialogs();
void ResetColorDialogs();

}  // namespace platform::comdlg
