// The job record of one printer handle, kept from CREATEDCPRE to DELETEDC.
// Private to the document events: the later events fill its job part.
#pragma once

#include <windows.h>

#include "settings_ids.h"

struct ModelContext;

constexpr int DOCEV_DOCUMENT_NAME_CHARS = 261;
constexpr int DOCEV_USER_NAME_CHARS = 257;
constexpr DWORD DOCEV_ANNOTATION_SIZE = 768;
constexpr DWORD DOCEV_JOB_IDENTITY_SIZE = 12;
constexpr DWORD DOCEV_JOB_DETAILS_SIZE = 2112;

struct DocEventRecord {
  HANDLE hPrinter;                  // the key of the list
  HMODULE hSelf;                    // this library loaded again while the record lives
  DWORD fDocumentStarted;           // input of DRVESC_BEGIN_DOCUMENT
  DWORD dwFaxModel;                 // answer of DRVESC_QUERY_HEADER_MODE
  DWORD fSharedWarningShown;        // input of DRVESC_SET_FORM_TARGET
  BYTE settings[DMA_SETTINGS_BUFFER_SIZE];
  BYTE printerSettings[DMA_PRINTER_SETTINGS_SIZE];
  WCHAR szDocumentName[DOCEV_DOCUMENT_NAME_CHARS];
  WCHAR szUserName[DOCEV_USER_NAME_CHARS];
  BYTE annotation[DOCEV_ANNOTATION_SIZE];
  LPVOID pJobHeaders;
  LPVOID pOwnerTable;
  DWORD cbFaxData;
  LPVOID pFaxData;
  BYTE jobIdentity[DOCEV_JOB_IDENTITY_SIZE];
  BYTE jobDetails[DOCEV_JOB_DETAILS_SIZE];
  DWORD dwQueryValue;
  DWORD dwQueryCount;
  DWORD cbTmbInfo;
  LPVOID pTmbInfo;
  DWORD cbFeatureBlock;
  LPVOID pFeatureBlock;
  DWORD cbOwnerList;
  LPVOID pOwnerList;
  DocEventRecord* pNext;

  // Kept for the record's whole life, not per job: the printer's model
  // database, opened at the first event that needs it (DOCEV_RecordModelContext)
  // and closed when the record is freed, so that a page start opens nothing.
  ModelContext* pModelContext;
};
