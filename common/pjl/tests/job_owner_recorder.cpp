// The recording job-owner hook.
#include "job_owner_recorder.h"

#include <mutex>

namespace jown_test {

// Created on first use and handed out by reference, so the hook and the tests work on one list; it
// outlives a single test and has to be cleared.
std::vector<RecordedOwner>& RecordedOwners() {
  static std::vector<RecordedOwner> owners;
  return owners;
}

LPVOID& ResultToGive() {
  static LPVOID result = nullptr;
  return result;
}

}  // namespace jown_test

namespace {

// Copies the text, so the recording stays readable after the caller's buffers are gone, and keeps
// a null pointer apart from an empty text.
std::optional<std::string> RecordedText(LPCSTR psz) {
  if (psz == nullptr) return std::nullopt;
  return std::string(psz);
}

}  // namespace

INT DOCEV_InvokeJobOwnerHook(LPVOID* ppResult, LPVOID pHookData, const JobOwnerInfo* pInfo) {
  jown_test::RecordedOwner owner;
  owner.fax = pInfo->fFax;
  owner.staple = pInfo->fStaple;
  owner.kind = pInfo->wKind;
  owner.port = RecordedText(pInfo->pszPortName);
  owner.document = RecordedText(pInfo->pszDocumentName);
  owner.kindText = RecordedText(pInfo->pszKindText);
  owner.printer = RecordedText(pInfo->pszPrinterName);
  owner.user = RecordedText(pInfo->pszUserName);
  owner.spare = RecordedText(pInfo->pszSpare);
  owner.fax1 = RecordedText(pInfo->pszFaxText1);
  owner.fax2 = RecordedText(pInfo->pszFaxText2);
  owner.hour = pInfo->bScheduleHour;
  owner.minute = pInfo->bScheduleMinute;
  owner.hookData = pHookData;
  static std::mutex lock;
  // Builds on two threads can reach the hook together, and push_back may move the whole vector.
  // The record is filled in a local before the lock is taken.
  std::lock_guard<std::mutex> guard(lock);
  jown_test::RecordedOwners().push_back(owner);
  *ppResult = jown_test::ResultToGive();
  return 1;
}
