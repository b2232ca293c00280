// Dialog 3550: the job's user information typed by the user.
#pragma once

#include <windows.h>

struct ModelContext;

// What the dialog works on, handed over as its parameter. The settings are
// the dialog's private copies; the caller copies them back after OK.
struct UserInfoDialogRecord {
  HANDLE hPrinter;
  LPVOID pSettings;
  LPVOID pPrinterSettings;
  ModelContext* pContext;
  DWORD dwFaxJob;        // 1: a fax job keeps the identifier set
  DWORD dwAdminMode;     // 1 administrator mode, 0 user mode
  DWORD dwMessageShown;  // 1 while one of the dialog's messages is open
};

// The dialog procedure of template 3550 (lParam of WM_INITDIALOG: the record).
INT_PTR CALLBACK DOCEV_UserInfoDialogProc(HWND hDlg, UINT uMsg, WPARAM wParam, LPARAM lParam);
