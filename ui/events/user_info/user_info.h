// The print-time user information of account printers: at document start
// kestui asks for the job's identifier, second text and secret (or the
// account pair) through the model's user-information object or its own
// dialog, and writes the answers into the job's settings.
#pragma once

#include <objbase.h>
#include <windows.h>

struct ModelContext;
struct ModelDatabase;

// The interface of the outside user-information object. After IUnknown and
// two methods kestui does not call, DescribeField hands over one field
// (name, packed description) and Ask fills the answer buffer: NUL-ended
// "name=value" texts. Every text is ANSI in the system code page.
struct IUserInfoSource : public IUnknown {
  virtual HRESULT STDMETHODCALLTYPE Unused3() = 0;
  virtual HRESULT STDMETHODCALLTYPE Unused4() = 0;
  virtual HRESULT STDMETHODCALLTYPE DescribeField(LPCSTR pszName, LPCSTR pszDescription) = 0;
  virtual HRESULT STDMETHODCALLTYPE Ask(HWND hOwner, LPCSTR pszNames, LPSTR pszAnswer, INT cbAnswer) = 0;
};

// The object's class and interface.
inline constexpr CLSID DOCEV_USER_INFO_CLASS = {
    0xF2A5AEC9, 0x686E, 0x4C95, {0xBD, 0x6D, 0xDD, 0x58, 0xDD, 0x40, 0xE3, 0xA7}};
inline constexpr IID DOCEV_USER_INFO_INTERFACE = {
    0xF8CEAD2F, 0xBF3E, 0x4DA0, {0xA9, 0x61, 0x29, 0x74, 0x14, 0xCF, 0xCA, 0x4C}};

// The size of the object's answer buffer.
constexpr INT DOCEV_USER_INFO_ANSWER_SIZE = 1024;

// Asks for the job's user information when the model's account mode wants it
// (STARTDOCPRE). The settings buffer and printer settings (read and written)
// receive the answers only when the prompt is answered; hdc is not used.
// 1 nothing to ask or answered, -1 cancelled or failed.
INT DOCEV_RunUserInfoPrompt(HANDLE hPrinter, HDC hdc, LPVOID pSettings, LPVOID pPrinterSettings,
                            ModelContext* pContext);

// Asks the user-information object, owned by hOwner, and stores its answer.
// 1, or -1 when a text is missing, the object fails or the answer is not
// stored whole.
INT DOCEV_QueryUserInfoObject(HWND hOwner, LPVOID pSettings, LPVOID pPrinterSettings, ModelDatabase* pDatabase);

// Stores the first three "name=value" texts of an answer of cbAnswer bytes
// (read only within them; a last text without NUL ends at the buffer's end)
// into settings 5174, 5176 and 5175, the third scrambled when the model has
// capability 0x40000000. 1 only when all three were written.
INT DOCEV_StoreUserInfoAnswer(LPCSTR pAnswer, INT cbAnswer, LPVOID pSettings, LPVOID pPrinterSettings,
                              ModelDatabase* pDatabase);

// The character-rule text of a field for the object: string 9266, then the
// ranges of list A, a comma when both parts are non-empty, then the lead-byte
// ranges of list B ("30-39,41-5A,81-9F"). Lists are zero-terminated string
// ids of hResource. A new ANSI text (GlobalFree), or null when a string is
// missing or memory runs out.
LPSTR DOCEV_BuildRuleText(HMODULE hResource, const UINT* puListA, const UINT* puListB);
