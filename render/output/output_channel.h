// The renderer's output channel: one per document, it collects the many small
// writes of the PCL XL encoder in a 2,048-byte buffer and hands them to one
// sink at a time: the spooler's printer handle, a raw job the channel opened
// itself, a file, or the page store (page_store.h) while a page is recorded.
#pragma once

#include <windows.h>

#include <cstddef>

#include "output/temp_print_file.h"

// Sink modes of a channel.
enum : SHORT {
  OUT_MODE_CLOSED = 0,
  OUT_MODE_PRINTER = 1,
  OUT_MODE_PAGE_STORE = 2,
  OUT_MODE_FILE = 3,
};

constexpr DWORD OUT_BUFFER_SIZE = 2048;

// The spooler takes a flush in pieces of at most this many bytes.
constexpr DWORD OUT_SPOOLER_PIECE = 1000000;

// Resource strings of the retry box shown when a file write falls short.
constexpr DWORD OUT_IDS_SHORT_WRITE_TEXT = 4;  // used while the channel's text number is 0
constexpr UINT OUT_IDS_SHORT_WRITE_CAPTION = 6;

// A growable array of fixed-size entries in zero-filled global memory.
// Capacities count entries and stay within 16 bits.
struct OutGrowArray {
  WORD capacity;  // entries the block holds
  WORD entrySize; // bytes per entry
  WORD step;      // entries added by each growth (the initial capacity)
  BYTE* entries;  // null while the array does not exist
};

// States of the page-store cursor.
enum : INT {
  OUT_CURSOR_IDLE = 0,
  OUT_CURSOR_READING = 1,
  OUT_CURSOR_WRITING = 2,
};

// Where the page store is being written or read. Offsets are file offsets in
// the channel's temporary print file; -1 is none.
struct PageStoreCursor {
  INT state;        // OUT_CURSOR_*
  INT firstRecord;  // writing: the page's first record
  INT lastRecord;   // writing: the page's last record, whose distance the next one fills in
  INT position;     // reading: where the next read starts
  INT pageEnd;      // reading: the end of the page being read
  INT nextRecord;   // reading: the next record, or the page end when none follows
  INT dataEnd;      // reading: the end of the data of the record whose header was read last
};

// Zero-filled global memory, created by OUT_CreateChannel.
struct OutputChannel {
  SHORT mode;                    // OUT_MODE_*
  HANDLE sink;                   // spooler printer handle of mode 1; null when closed
  WORD firstStoredPage;          // the page store's pages are first .. first + count - 1
  WORD storedPageCount;
  OutGrowArray pageInfo;         // one entry per stored page (page_store.h)
  DWORD buffered;                // bytes waiting in buffer
  BYTE buffer[OUT_BUFFER_SIZE];  // bytes not yet handed to the sink
  TempPrintFile tempFile;        // holds the page store
  HMODULE module;                // module that supplies the channel's message texts
  HANDLE file;                   // file sink of mode 3, INVALID_HANDLE_VALUE when none
  DWORD textNumber;              // string number of the short-write box; 0 uses OUT_IDS_SHORT_WRITE_TEXT
  OutGrowArray pageIndex;        // one PageIndexEntry per stored page
  PageStoreCursor cursor;
  DWORD ownJob;                  // 1 when the sink is a raw job the channel opened itself
  LONG failed;                   // 1 from a lost write until it is answered for: writes are refused
};

// Allocates a closed channel whose texts come from `module` (read): no sink,
// no file, text number 0, no page store. Null when memory runs out.
OutputChannel* OUT_CreateChannel(HMODULE module);

// Frees the channel. A document that was not ended (the channel still open)
// ends as a failed one: its buffered bytes are dropped, a raw job of its own
// is aborted and a file sink closed. A page store still held is deleted. 0, or
// -1 for a null channel or a tear-down call that failed (freed either way).
INT OUT_Destroy(OutputChannel* channel);

// Starts the channel's document on the spooler's `printer` handle (read):
// resets the page store's temporary file, running the clean-up of files that
// dead jobs left behind, and takes the handle as sink, mode 1, buffer empty.
// -1 for a null channel or handle or a channel that is already open.
INT OUT_Open(OutputChannel* channel, HANDLE printer);

// Opens a second handle on the printer of `printer` (read) and starts a raw
// job on it named `documentName` (read, may be null; at most 259 characters
// are taken), with no output file, and a page on it; that job becomes the
// sink, mode 1. A previous sink gets the buffered bytes first. -1 when the
// printer cannot be opened or the job not started (nothing is left open), or
// when the channel already holds a job of its own.
INT OUT_OpenOwnJob(OutputChannel* channel, HANDLE printer, LPCWSTR documentName);

// Closes a file sink first, flushes, forgets the sink (the spooler's handle is
// not the channel's to close) and leaves the channel closed. 0, or -1 when a
// step failed. A closed channel answers 0.
INT OUT_Close(OutputChannel* channel);

// Closes a file sink first, flushes, then ends the page and the document of
// the channel's own job and closes its handle (all three are called; each
// must succeed), mode 0. -1 for a channel without a job of its own.
INT OUT_CloseOwnJob(OutputChannel* channel);

// Ends the channel's document. With `ok` not 0 the sink is closed in order
// (OUT_Close, or OUT_CloseOwnJob for a job of its own). Otherwise the buffered
// bytes are dropped unsent, a job of its own is aborted and its handle closed,
// a file sink is closed; bytes already handed to the spooler's own job cannot
// be recalled. Mode 0 either way. 0, or -1 for a null channel or a failed step.
INT OUT_EndDocument(OutputChannel* channel, INT ok);

// Appends `length` bytes at `bytes` (read) to the buffer, flushing it first
// when they do not fit; bytes that still do not fit go straight to the sink.
// Answers length, or -1 when the channel is closed or the bytes are lost.
// Once bytes are lost the channel refuses every later write, empty ones too,
// until OUT_CheckWrites or OUT_Flush: nothing that follows a hole in the
// stream reaches the sink, and a writer of many fields learns from its last
// write whether all of them went through.
INT OUT_Write(OutputChannel* channel, DWORD length, const void* bytes);

// Ends a run of writes that belong together (one PCL XL operator): 0 when all
// of them were taken, -1 when one was lost or the channel is closed or null.
// A loss is forgotten once answered here: the channel takes writes again.
INT OUT_CheckWrites(OutputChannel* channel);

// Hands the buffered bytes to the sink: the spooler in pieces of at most
// 1,000,000 bytes, the end of the page store, or the file, where a write that
// falls short asks the user to free space and retry. The buffer is empty
// afterwards, also after a failure, and the channel takes writes again. 0, or
// -1 for a closed channel or bytes the sink did not take.
INT OUT_Flush(OutputChannel* channel);

// Flushes, then sets `mode` (one of OUT_MODE_*). -1 for a null channel, an
// unknown current or new mode, or a failed flush (the mode is set anyway).
INT OUT_SetMode(OutputChannel* channel, SHORT mode);

// Opens the file at `path` (read) as sink, mode 3: create flag 1 always
// creates it afresh, 0 opens or creates it; read and write, not shared. The
// write position is the file's end, reported in `position` (written, may be
// null). The previous sink gets the buffered bytes first. 0, or -1 with the
// mode unchanged and no file held.
INT OUT_OpenFile(OutputChannel* channel, LPCWSTR path, DWORD* position, INT create);

// Flushes into the file sink, reports the file's length in `position`
// (written, may be null), switches to mode 1 and closes the file.
INT OUT_CloseFile(OutputChannel* channel, DWORD* position);

// From mode 1 only: OUT_OpenFile of `path` (read) with create flag 1.
INT OUT_SwitchToFile(OutputChannel* channel, LPCWSTR path);

// Flushes, switches to mode 1 and closes a file sink. 0, or -1 for a null or
// closed channel or a failed step.
INT OUT_SwitchToPrinter(OutputChannel* channel);

// 1 when the channel has a sink, else 0.
INT OUT_IsOpen(const OutputChannel* channel);
