// Fax jobs on a fax model: the options escape 0x5024 sets up, the cover page
// with its bodies, one spooler job per recipient when each gets a cover of
// its own, the recipients each job header names, the fax information file
// the header needs, and the one-time file deleted at the job's end.
#pragma once

#include <windows.h>

struct DeviceRecord;
struct FaxRecipientRange;
struct FaxRecipientRecord;

// 1 on a fax model (device kind 2), else 0.
INT RJOB_IsFaxJob(const DeviceRecord* pdev);
// 1 for a fax job that is its cover sheet alone (setting 381 is 1), else 0.
INT RJOB_IsFaxCoverOnly(DeviceRecord* pdev);
// 1 for a fax job with a cover and a spooler job per recipient, else 0.
INT RJOB_IsFaxCoverPerRecipient(const DeviceRecord* pdev);

// Escape 0x5024's data: releases the kept list, keeps the new one
// (`length` bytes at `block`, read) and takes the job's fax options from the
// settings. 1, or -1 when the list is refused (nothing is kept then).
INT RJOB_GetFaxOptions(DeviceRecord* pdev, DWORD length, const void* block);
// At the job's reset: forgets the kept list and the options.
void RJOB_ResetFaxJob(DeviceRecord* pdev);

// Job begin of a fax job with a cover per recipient: keeps the media size of
// the document pages for the covers and has every page recorded. 0 or -1.
INT RJOB_BeginFaxPerRecipient(DeviceRecord* pdev);
// Job begin of any other fax job, after its header: the cover page of
// recipient 0 when the cover is on, and for a cover-only job its one logical
// page. Nothing on another model. 0 or -1.
INT RJOB_BeginFaxCover(DeviceRecord* pdev);
// The page end of a cover-only job: begins the job when no page was counted
// yet. 0 or -1.
INT RJOB_EndFaxCoverOnlyPage(DeviceRecord* pdev);

// The cover page of `recipient` (read): the fax paper, BeginPage with colour
// 1 and media source 0, the "ZQSR" comment, the body of the cover kind and
// EndPage; the page layout is restored afterwards. Any failure aborts the job.
INT RJOB_WriteFaxCoverPage(DeviceRecord* pdev, const FaxRecipientRecord* recipient);
// The bodies of a cover page; each writes only inside a begun job, writes
// exactly what was built and answers -1 when the build fails.
INT RJOB_WriteCoverText(DeviceRecord* pdev, const FaxRecipientRecord* recipient);
INT RJOB_WriteCoverDocName(DeviceRecord* pdev);
// The model's cover file copied in blocks of at most 16,384 bytes; a missing
// file writes nothing (0).
INT RJOB_CopyCoverFile(DeviceRecord* pdev);

// At the job's end: for each recipient, a spooler job of its own (the first
// one is the document's) with its header, cover page, the recorded pages and
// the trailer. 0, or -1 once a step failed (no further recipient is sent).
INT RJOB_ReplayPerRecipient(DeviceRecord* pdev);

// The recipients the header of copy `copyIndex` names, into `range`
// (written): 1 with a range, 0 for a job whose header names none.
INT RJOB_GetFaxRange(DeviceRecord* pdev, WORD copyIndex, FaxRecipientRange* range);
// The fax information file of a job of type 5 on a printer with setting
// 4125: 0 when the job has none to check or the file opens (it is closed at
// once), -1 when it cannot be opened.
INT RJOB_CheckFaxInfoFile(DeviceRecord* pdev);
// At the end of a fax job: deletes the one-time file of setting 375 when it
// is a regular file inside a temporary folder; any other path is left alone.
void RJOB_DeleteFaxOneTimeFile(DeviceRecord* pdev);
