// The outside user-information object: the field descriptions it is given,
// the question it asks, and the answer stored into the job's settings.
#include <cstring>
#include <string>

#include "dm_client.h"
#include "events/user_info/user_info.h"
#include "events/user_info/user_info_fields.h"
#include "settings_ids.h"
#include "utilities.h"

namespace {

using namespace user_info;

// The answer's texts go to these settings, in order.
constexpr WORD kAnswerSettings[] = {kSetUserId, kSetUserText, kSetUserPin};
constexpr INT kScrambledAnswer = 2;

// Strings of the object's fields: names, then the two description texts of
// each field.
constexpr UINT kIdsNames[] = {9263, 9264, 9265};
constexpr UINT kIdsLimits[] = {9267, 9268, 9269};
constexpr UINT kIdsMasks[] = {9270, 9271, 9272};
// The rule lists of the three fields, in the names' order.
constexpr UINT kRuleA[3][4] = {{9235, 9220, 9221, 0}, {9235, 9220, 0, 0}, {9235, 9220, 0, 0}};
constexpr UINT kRuleB[3][2] = {{9222, 0}, {9233, 0}, {9233, 0}};

// Writes one answer value (ANSI, cbValue bytes) into a text setting.
bool WriteValue(WORD wSetting, LPCSTR pValue, INT cbValue, bool fScramble, LPVOID pSettings,
                LPVOID pPrinterSettings) {
  WCHAR wide[DOCEV_USER_INFO_ANSWER_SIZE + 1] = {};
  if (cbValue > 0) {
    const INT count = MultiByteToWideChar(CP_ACP, 0, pValue, cbValue, wide, DOCEV_USER_INFO_ANSWER_SIZE);
    if (count <= 0) return false;
    wide[count] = 0;
  }
  LPWSTR scrambled = nullptr;
  // An empty secret has no scrambled form: it is stored empty.
  if (fScramble && wide[0] != 0 && !CODEC_TransformText(CODEC_TRANSFORM_ENCODE, wide, &scrambled)) return false;
  LPCWSTR text = scrambled != nullptr ? scrambled : wide;
  const INT size = (lstrlenW(text) + 1) * static_cast<INT>(sizeof(WCHAR));
  const bool ok = DMAC_SetValue(wSetting, pSettings, pPrinterSettings, DMA_TYPE_TEXT, size, &text) == DMA_OK;
  if (scrambled != nullptr) GlobalFree(scrambled);
  return ok;
}

// Runs of NUL-ended texts, as the object reads them.
void Pack(std::string& out, const std::string& text) {
  out += text;
  out += '\0';
}

// Describes the three fields to the object and asks it; the answer lands
// in pAnswer. False when a text is missing or a call fails.
bool AskObject(IUserInfoSource* pObject, HWND hOwner, LPSTR pAnswer) {
  std::string names, descriptions[3];
  for (INT i = 0; i < 3; ++i) {
    std::string name, limit, mask;
    if (!LoadAnsiString(UTIL_ResourceModule(), kIdsNames[i], name) || !LoadAnsiString(UTIL_ResourceModule(), kIdsLimits[i], limit) || !LoadAnsiString(UTIL_ResourceModule(), kIdsMasks[i], mask))
      return false;
    LPSTR rule = DOCEV_BuildRuleText(UTIL_ResourceModule(), kRuleA[i], kRuleB[i]);
    if (rule == nullptr) return false;
    Pack(descriptions[i], rule);
    GlobalFree(rule);
    Pack(descriptions[i], limit);
    Pack(descriptions[i], mask);
    Pack(names, name);
  }
  std::size_t at = 0;
  for (INT i = 0; i < 3; ++i) {
    const std::size_t end = names.find('\0', at);
    if (FAILED(pObject->DescribeField(names.c_str() + at, descriptions[i].c_str()))) return false;
    at = end + 1;
  }
  return SUCCEEDED(pObject->Ask(hOwner, names.c_str(), pAnswer, DOCEV_USER_INFO_ANSWER_SIZE));
}

}  // namespace

INT DOCEV_StoreUserInfoAnswer(LPCSTR pAnswer, INT cbAnswer, LPVOID pSettings, LPVOID pPrinterSettings,
                              ModelDatabase* pDatabase) {
  if (pAnswer == nullptr || cbAnswer <= 0 || pSettings == nullptr) return -1;
  const LPCSTR end = pAnswer + cbAnswer;
  LPCSTR text = pAnswer;
  for (INT i = 0; i < 3; ++i) {
    if (text >= end) return -1;
    const auto* nul = static_cast<LPCSTR>(std::memchr(text, 0, static_cast<std::size_t>(end - text)));
    const LPCSTR textEnd = nul != nullptr ? nul : end;
    const auto* equals = static_cast<LPCSTR>(std::memchr(text, '=', static_cast<std::size_t>(textEnd - text)));
    if (equals == nullptr) return -1;
    const bool scramble = i == kScrambledAnswer && DDD_HasCapability(pDatabase, kCapScrambleObjectPin);
    if (!WriteValue(kAnswerSettings[i], equals + 1, static_cast<INT>(textEnd - equals - 1), scramble, pSettings,
                    pPrinterSettings))
      return -1;
    text = textEnd + 1;
  }
  return 1;
}

INT DOCEV_QueryUserInfoObject(HWND hOwner, LPVOID pSettings, LPVOID pPrinterSettings, ModelDatabase* pDatabase) {
  if (pSettings == nullptr) return -1;
  const HRESULT initialised = CoInitialize(nullptr);
  IUserInfoSource* object = nullptr;
  INT answer = -1;
  if (SUCCEEDED(CoCreateInstance(DOCEV_USER_INFO_CLASS, nullptr, CLSCTX_INPROC_SERVER | CLSCTX_INPROC_HANDLER,
                                 DOCEV_USER_INFO_INTERFACE, reinterpret_cast<void**>(&object))) &&
      object != nullptr) {
    char reply[DOCEV_USER_INFO_ANSWER_SIZE] = {};
    if (AskObject(object, hOwner, reply) &&
        DOCEV_StoreUserInfoAnswer(reply, DOCEV_USER_INFO_ANSWER_SIZE, pSettings, pPrinterSettings, pDatabase) == 1)
      answer = 1;
    object->Release();
  }
  if (SUCCEEDED(initialised)) CoUninitialize();
  return answer;
}
