// Output channel: buffering and the file sink.
#include "output/output_channel.h"

#include <cstring>

namespace {

// Hands `length` bytes at `bytes` (read) to the current sink. 0, or -1 when
// the sink refused them or took fewer than asked.
INT DeliverToSink(OutputChannel* channel, const BYTE* bytes, DWORD length) {
  switch (channel->mode) {
    case OUT_MODE_FILE: {
      if (channel->file == INVALID_HANDLE_VALUE) {
        return -1;
      }
      DWORD written = 0;
      if (!WriteFile(channel->file, bytes, length, &written, nullptr)) {
        return -1;
      }
      // A short write (a full disk) loses the job's bytes: fail the flush.
      return written == length ? 0 : -1;
    }
    default:
      // The spooler and page-store sinks are not part of this build; nothing
      // can be delivered, so the bytes are reported lost.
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

}  // namespace

OutputChannel* OUT_CreateChannel(HMODULE module) {
  auto* channel = static_cast<OutputChannel*>(GlobalAlloc(GPTR, sizeof(OutputChannel)));
  if (channel == nullptr) {
    return nullptr;
  }
  channel->mode = OUT_MODE_CLOSED;
  channel->sink = nullptr;
  channel->module = module;
  channel->file = INVALID_HANDLE_VALUE;
  channel->textNumber = 0;
  channel->failed = 0;
  return channel;
}

INT OUT_Destroy(OutputChannel* channel) {
  if (channel == nullptr) {
    return -1;
  }
  INT result = 0;
  if (channel->mode != OUT_MODE_CLOSED) {
    result = OUT_Close(channel);
  }
  GlobalFree(channel);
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
  if (channel->mode == OUT_MODE_FILE) {
    CloseHandle(channel->file);
  }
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
  channel->mode = OUT_MODE_PRINTER;
  if (!CloseHandle(channel->file)) {
    result = -1;
  }
  channel->file = INVALID_HANDLE_VALUE;
  return result;
}

INT OUT_Close(OutputChannel* channel) {
  if (channel == nullptr) {
    return -1;
  }
  INT result = 0;
  if (channel->mode == OUT_MODE_FILE && OUT_CloseFile(channel, nullptr) != 0) {
    result = -1;
  }
  if (channel->mode != OUT_MODE_CLOSED && OUT_Flush(channel) != 0) {
    result = -1;
  }
  channel->sink = nullptr;
  channel->mode = OUT_MODE_CLOSED;
  channel->buffered = 0;
  channel->failed = 0;
  return result;
}

INT OUT_IsOpen(const OutputChannel* channel) {
  return channel != nullptr && channel->mode != OUT_MODE_CLOSED ? 1 : 0;
}
