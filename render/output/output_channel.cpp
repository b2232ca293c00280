// Output channel: buffering, the sinks (spooler, own raw job, page store,
// file) and the switches between them.
#include "output/output_channel.h"

#include <winspool.h>

#include <cstring>

#include "output/page_store.h"

namespace {

// Texts of the short-write box: a resource string may be as long as this.
constexpr int kChannelTextCapacity = 512;

// Asks the user to make room for the rest of a file write. True for OK; false
// for any other answer and when the box's texts cannot be loaded.
bool AskToRetryShortWrite(const OutputChannel* channel) {
  if (channel->module == nullptr) {
    return false;
  }
  const UINT textId = channel->textNumber != 0 ? channel->textNumber : OUT_IDS_SHORT_WRITE_TEXT;
  WCHAR text[kChannelTextCapacity];
  WCHAR caption[kChannelTextCapacity];
  if (LoadStringW(channel->module, textId, text, kChannelTextCapacity) <= 0 ||
      LoadStringW(channel->module, OUT_IDS_SHORT_WRITE_CAPTION, caption, kChannelTextCapacity) <= 0) {
    return false;
  }
  return MessageBoxW(GetActiveWindow(), text, caption, MB_OKCANCEL | MB_ICONINFORMATION | MB_SETFOREGROUND) ==
         IDOK;
}

// WritePrinter in pieces of at most OUT_SPOOLER_PIECE bytes; every piece must
// go through whole.
INT DeliverToPrinter(OutputChannel* channel, const BYTE* bytes, DWORD length) {
  while (length > 0) {
    const DWORD piece = length < OUT_SPOOLER_PIECE ? length : OUT_SPOOLER_PIECE;
    DWORD written = 0;
    if (!WritePrinter(channel->sink, const_cast<BYTE*>(bytes), piece, &written) || written != piece) {
      return -1;
    }
    bytes += piece;
    length -= piece;
  }
  return 0;
}

// Appends at the end of the page store's file, wherever a replay left its
// position.
INT DeliverToPageStore(OutputChannel* channel, const BYTE* bytes, DWORD length) {
  if (OUT_SeekTempFileEnd(&channel->tempFile) < 0) {
    return -1;
  }
  return OUT_WriteTempFile(&channel->tempFile, bytes, length) == static_cast<INT>(length) ? 0 : -1;
}

// WriteFile; a write that falls short asks the user to make room and goes on
// with the bytes not yet written.
INT DeliverToFile(OutputChannel* channel, const BYTE* bytes, DWORD length) {
  if (channel->file == INVALID_HANDLE_VALUE) {
    return -1;
  }
  for (;;) {
    DWORD written = 0;
    WriteFile(channel->file, bytes, length, &written, nullptr);
    if (written > length) {
      written = length;
    }
    bytes += written;
    length -= written;
    if (length == 0) {
      return 0;
    }
    if (!AskToRetryShortWrite(channel)) {
      return -1;
    }
  }
}

// Hands `length` bytes at `bytes` (read) to the current sink. 0, or -1 when
// the sink refused them or took fewer than asked.
INT DeliverToSink(OutputChannel* channel, const BYTE* bytes, DWORD length) {
  switch (channel->mode) {
    case OUT_MODE_PRINTER:
      return DeliverToPrinter(channel, bytes, length);
    case OUT_MODE_PAGE_STORE:
      return DeliverToPageStore(channel, bytes, length);
    case OUT_MODE_FILE:
      return DeliverToFile(channel, bytes, length);
    default:
      return -1;
  }
}

// The bytes of a write are lost: refuse the writes that would follow them.
INT Lose(OutputChannel* channel) {
  channel->failed = 1;
  return -1;
}

// DeliverToSink, remembering a failure in the channel.
INT WriteToSink(OutputChannel* channel, const BYTE* bytes, DWORD length) {
  return DeliverToSink(channel, bytes, length) == 0 ? 0 : Lose(channel);
}

// Empties the buffer into the sink. 0, or -1 when its bytes are lost.
INT FlushBuffer(OutputChannel* channel) {
  if (channel->buffered == 0) {
    return 0;
  }
  const DWORD length = channel->buffered;
  channel->buffered = 0;
  return WriteToSink(channel, channel->buffer, length);
}

// The rest of OUT_Write, kept out of its common path: missing or oversized
// bytes are lost; bytes that do not fit empty the buffer and are then sent on
// directly, so that large blocks are not copied.
[[gnu::noinline]] INT WriteThrough(OutputChannel* channel, DWORD length, const void* bytes) {
  if (bytes == nullptr || length > 0x7FFFFFFF) {
    return Lose(channel);
  }
  if (FlushBuffer(channel) != 0) {
    return -1;
  }
  if (WriteToSink(channel, static_cast<const BYTE*>(bytes), length) != 0) {
    return -1;
  }
  return static_cast<INT>(length);
}

// Closes the file sink's handle and forgets it. 0, or -1 when closing failed.
INT ReleaseFile(OutputChannel* channel) {
  INT result = 0;
  if (channel->file != INVALID_HANDLE_VALUE && !CloseHandle(channel->file)) {
    result = -1;
  }
  channel->file = INVALID_HANDLE_VALUE;
  return result;
}

// Leaves the channel closed with no sink and nothing buffered.
void Forget(OutputChannel* channel) {
  channel->sink = nullptr;
  channel->ownJob = 0;
  channel->mode = OUT_MODE_CLOSED;
  channel->buffered = 0;
  channel->failed = 0;
}

// Leaves a file sink for the printer. A file opened on a channel that had no
// printer (a file-only channel) leaves it closed, so it can be opened again,
// on a file or a printer, rather than stuck in printer mode with no printer.
void BackToPrinter(OutputChannel* channel) {
  if (channel->sink == nullptr) {
    Forget(channel);
  } else {
    channel->mode = OUT_MODE_PRINTER;
  }
}

// Closes a file sink, flushes what is left into the sink and forgets the
// sink, which the caller has to close. 0, or -1 when a step failed.
INT FlushAndRelease(OutputChannel* channel) {
  INT result = 0;
  if (channel->mode == OUT_MODE_FILE && OUT_CloseFile(channel, nullptr) != 0) {
    result = -1;
  }
  if (channel->mode != OUT_MODE_CLOSED && OUT_Flush(channel) != 0) {
    result = -1;
  }
  return result;
}

bool IsKnownMode(SHORT mode) {
  return mode >= OUT_MODE_CLOSED && mode <= OUT_MODE_FILE;
}

}  // namespace

OutputChannel* OUT_CreateChannel(HMODULE module) {
  auto* channel = static_cast<OutputChannel*>(GlobalAlloc(GPTR, sizeof(OutputChannel)));
  if (channel == nullptr) {
    return nullptr;
  }
  channel->mode = OUT_MODE_CLOSED;
  channel->module = module;
  channel->file = INVALID_HANDLE_VALUE;
  OUT_ResetTempFile(&channel->tempFile, 0, module);
  return channel;
}

INT OUT_Destroy(OutputChannel* channel) {
  if (channel == nullptr) {
    return -1;
  }
  INT result = 0;
  if (channel->mode != OUT_MODE_CLOSED && OUT_EndDocument(channel, 0) != 0) {
    result = -1;
  }
  if (OUT_EndPageStore(channel) != 0) {
    result = -1;
  }
  GlobalFree(channel);
  return result;
}

INT OUT_Open(OutputChannel* channel, HANDLE printer) {
  if (channel == nullptr || printer == nullptr || channel->mode != OUT_MODE_CLOSED) {
    return -1;
  }
  // A store left from an earlier document goes with its file before the
  // record is reset.
  OUT_EndPageStore(channel);
  OUT_ResetTempFile(&channel->tempFile, 1, channel->module);
  channel->sink = printer;
  channel->ownJob = 0;
  channel->mode = OUT_MODE_PRINTER;
  channel->buffered = 0;
  channel->failed = 0;
  return 0;
}

INT OUT_OpenOwnJob(OutputChannel* channel, HANDLE printer, LPCWSTR documentName) {
  if (channel == nullptr || printer == nullptr || channel->ownJob != 0) {
    return -1;
  }
  // The printer's name, for a handle of our own.
  DWORD needed = 0;
  GetPrinterW(printer, 1, nullptr, 0, &needed);
  if (needed < sizeof(PRINTER_INFO_1W)) {
    return -1;
  }
  auto* info = static_cast<PRINTER_INFO_1W*>(GlobalAlloc(GPTR, needed));
  if (info == nullptr) {
    return -1;
  }
  HANDLE own = nullptr;
  const BOOL opened = GetPrinterW(printer, 1, reinterpret_cast<LPBYTE>(info), needed, &needed) &&
                      info->pName != nullptr && OpenPrinterW(info->pName, &own, nullptr);
  GlobalFree(info);
  if (!opened) {
    return -1;
  }

  WCHAR name[MAX_PATH] = {0};
  if (documentName != nullptr) {
    lstrcpynW(name, documentName, MAX_PATH);
  }
  WCHAR datatype[] = TEXT("RAW");
  DOC_INFO_1W doc{};
  doc.pDocName = documentName != nullptr ? name : nullptr;
  doc.pOutputFile = nullptr;
  doc.pDatatype = datatype;
  if (StartDocPrinterW(own, 1, reinterpret_cast<LPBYTE>(&doc)) == 0) {
    ClosePrinter(own);
    return -1;
  }
  if (!StartPagePrinter(own)) {
    AbortPrinter(own);
    ClosePrinter(own);
    return -1;
  }
  // Bytes buffered for the previous sink belong to it.
  INT result = 0;
  if (channel->mode != OUT_MODE_CLOSED) {
    result = FlushAndRelease(channel);
  }
  channel->sink = own;
  channel->ownJob = 1;
  channel->mode = OUT_MODE_PRINTER;
  channel->buffered = 0;
  channel->failed = 0;
  return result;
}

INT OUT_Close(OutputChannel* channel) {
  if (channel == nullptr) {
    return -1;
  }
  const INT result = FlushAndRelease(channel);
  Forget(channel);
  return result;
}

INT OUT_CloseOwnJob(OutputChannel* channel) {
  if (channel == nullptr || channel->ownJob == 0) {
    return -1;
  }
  INT result = FlushAndRelease(channel);
  const HANDLE own = channel->sink;
  // Every call is made, so that the handle is closed whatever the others say.
  const BOOL pageEnded = EndPagePrinter(own);
  const BOOL docEnded = EndDocPrinter(own);
  const BOOL closed = ClosePrinter(own);
  if (!pageEnded || !docEnded || !closed) {
    result = -1;
  }
  Forget(channel);
  return result;
}

INT OUT_EndDocument(OutputChannel* channel, INT ok) {
  if (channel == nullptr) {
    return -1;
  }
  if (channel->mode == OUT_MODE_CLOSED) {
    return 0;
  }
  if (ok != 0) {
    return channel->ownJob != 0 ? OUT_CloseOwnJob(channel) : OUT_Close(channel);
  }
  // A failed document sends nothing more: the buffer goes unsent.
  channel->buffered = 0;
  INT result = ReleaseFile(channel);
  if (channel->ownJob != 0) {
    const BOOL aborted = AbortPrinter(channel->sink);
    const BOOL closed = ClosePrinter(channel->sink);
    if (!aborted || !closed) {
      result = -1;
    }
  }
  Forget(channel);
  return result;
}

INT OUT_Flush(OutputChannel* channel) {
  if (channel == nullptr || channel->mode == OUT_MODE_CLOSED) {
    return -1;
  }
  const INT result = FlushBuffer(channel);
  // Whoever wrote lost bytes has been told; what comes now starts afresh.
  channel->failed = 0;
  return result;
}

INT OUT_Write(OutputChannel* channel, DWORD length, const void* bytes) {
  if (channel == nullptr || channel->mode == OUT_MODE_CLOSED || channel->failed != 0) {
    return -1;
  }
  if (length == 0) {
    return 0;
  }
  // The common case stays short: a few bytes appended to the buffer.
  if (bytes != nullptr && length <= OUT_BUFFER_SIZE - channel->buffered) {
    std::memcpy(channel->buffer + channel->buffered, bytes, length);
    channel->buffered += length;
    return static_cast<INT>(length);
  }
  return WriteThrough(channel, length, bytes);
}

INT OUT_CheckWrites(OutputChannel* channel) {
  if (channel == nullptr || channel->mode == OUT_MODE_CLOSED) {
    return -1;
  }
  const INT result = channel->failed != 0 ? -1 : 0;
  channel->failed = 0;
  return result;
}

INT OUT_SetMode(OutputChannel* channel, SHORT mode) {
  if (channel == nullptr || !IsKnownMode(channel->mode) || !IsKnownMode(mode)) {
    return -1;
  }
  const INT result = channel->mode != OUT_MODE_CLOSED ? OUT_Flush(channel) : 0;
  channel->mode = mode;
  return result;
}

INT OUT_OpenFile(OutputChannel* channel, LPCWSTR path, DWORD* position, INT create) {
  if (channel == nullptr || path == nullptr) {
    return -1;
  }
  HANDLE file = CreateFileW(path, GENERIC_READ | GENERIC_WRITE, 0, nullptr,
                            create == 1 ? CREATE_ALWAYS : OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) {
    return -1;
  }
  const DWORD end = SetFilePointer(file, 0, nullptr, FILE_END);
  if (end == INVALID_SET_FILE_POINTER) {
    CloseHandle(file);
    return -1;
  }
  // Bytes buffered for the previous sink belong to it.
  if (channel->mode != OUT_MODE_CLOSED && OUT_Flush(channel) != 0) {
    CloseHandle(file);
    return -1;
  }
  ReleaseFile(channel);
  channel->file = file;
  channel->mode = OUT_MODE_FILE;
  if (position != nullptr) {
    *position = end;
  }
  return 0;
}

INT OUT_CloseFile(OutputChannel* channel, DWORD* position) {
  if (channel == nullptr || channel->mode != OUT_MODE_FILE) {
    return -1;
  }
  INT result = OUT_Flush(channel);
  if (position != nullptr) {
    const DWORD size = GetFileSize(channel->file, nullptr);
    *position = size == INVALID_FILE_SIZE ? 0 : size;
  }
  if (ReleaseFile(channel) != 0) {
    result = -1;
  }
  BackToPrinter(channel);
  return result;
}

INT OUT_SwitchToFile(OutputChannel* channel, LPCWSTR path) {
  if (channel == nullptr || channel->mode != OUT_MODE_PRINTER) {
    return -1;
  }
  return OUT_OpenFile(channel, path, nullptr, 1);
}

INT OUT_SwitchToPrinter(OutputChannel* channel) {
  if (channel == nullptr || channel->mode == OUT_MODE_CLOSED) {
    return -1;
  }
  INT result = OUT_Flush(channel);
  if (ReleaseFile(channel) != 0) {
    result = -1;
  }
  BackToPrinter(channel);
  return result;
}

INT OUT_IsOpen(const OutputChannel* channel) {
  return channel != nullptr && channel->mode != OUT_MODE_CLOSED ? 1 : 0;
}
