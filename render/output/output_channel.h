// The renderer's output channel: one per document, it collects the many small
// writes of the PCL XL encoder in a 2,048-byte buffer and hands them to the
// current sink. This build knows the closed state and the file sink; the
// spooler and page-store sinks join it with the job code.
#pragma once

#include <windows.h>

// Sink modes of a channel.
enum : SHORT {
  OUT_MODE_CLOSED = 0,
  OUT_MODE_PRINTER = 1,
  OUT_MODE_PAGE_STORE = 2,
  OUT_MODE_FILE = 3,
};

constexpr DWORD OUT_BUFFER_SIZE = 2048;

// Zero-filled global memory, created by OUT_CreateChannel. Fields keep the
// order of the full channel; the page-store arrays and the temporary print file
// are not part of this build.
struct OutputChannel {
  SHORT mode;                    // OUT_MODE_*
  HANDLE sink;                   // spooler printer handle of mode 1; null otherwise
  DWORD buffered;                // bytes waiting in buffer
  BYTE buffer[OUT_BUFFER_SIZE];  // bytes not yet handed to the sink
  HMODULE module;                // module that supplies the channel's message texts
  HANDLE file;                   // file sink of mode 3, INVALID_HANDLE_VALUE when none
  DWORD textNumber;              // string number of the short-write message
  LONG failed;                   // 1 from a lost write until it is answered for: writes are refused
};

// Allocates a closed channel whose texts come from `module` (read). Null when
// memory runs out.
OutputChannel* OUT_CreateChannel(HMODULE module);

// Closes an open sink and frees the channel. 0, or -1 for a null channel or a
// failed final flush (the channel is freed either way).
INT OUT_Destroy(OutputChannel* channel);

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

// Hands the buffered bytes to the sink. The buffer is empty afterwards, also
// after a failure, and the channel takes writes again. 0, or -1 for a closed
// channel or a failed or short write.
INT OUT_Flush(OutputChannel* channel);

// Opens the file at `path` (read) as sink, mode 3: create flag 1 always
// creates it afresh, 0 opens or creates it. The write position is the file's
// end, reported in `position` (written, may be null). 0, or -1 with the mode
// unchanged and no file held.
INT OUT_OpenFile(OutputChannel* channel, LPCWSTR path, DWORD* position, INT create);

// Flushes into the file sink, reports the file's length in `position`
// (written, may be null), closes the file and switches to mode 1.
INT OUT_CloseFile(OutputChannel* channel, DWORD* position);

// Closes a file sink (OUT_CloseFile), flushes, forgets the sink and leaves the
// channel closed. The spooler handle of mode 1 is not the channel's to close.
INT OUT_Close(OutputChannel* channel);

// 1 when the channel has a sink, else 0.
INT OUT_IsOpen(const OutputChannel* channel);
