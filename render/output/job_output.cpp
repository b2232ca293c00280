// The document code's operations on the device record's output channel.
#include "output/job_output.h"

#include "device_record.h"
#include "output/output_channel.h"
#include "module_paths.h"
#include "utilities.h"

namespace {

// Wraps the channel calls for a device record, taking its channel and answering 0 or -1. Creating,
// destroying and opening first reset the recording state, so no recording carries over. Writes
// pass only once the job has begun. A null record becomes a null channel here, which the channel
// functions called through this helper answer without dereferencing.
OutputChannel* ChannelOf(DeviceRecord* pdev) {
  return pdev != nullptr ? pdev->outputChannel : nullptr;
}

}  // namespace

INT RJOB_CreateOutputChannel(DeviceRecord* pdev) {
  if (pdev == nullptr) {
    return -1;
  }
  pdev->jobState.recordingState = 0;
  if (pdev->outputChannel != nullptr) {
    OUT_Destroy(pdev->outputChannel);
  }
  // Overwrites the pointer freed above; if creation fails the record holds null, not a stale
  // channel.
  pdev->outputChannel = OUT_CreateChannel(UTIL_GetResourceModule());
  return pdev->outputChannel != nullptr ? 0 : -1;
}

INT RJOB_DestroyOutputChannel(DeviceRecord* pdev) {
  if (pdev == nullptr) {
    return -1;
  }
  pdev->jobState.recordingState = 0;
  INT result = 0;
  if (pdev->outputChannel != nullptr) {
    result = OUT_Destroy(pdev->outputChannel);
    // OUT_Destroy frees the channel even when it answers -1, so the pointer goes in either case.
    pdev->outputChannel = nullptr;
  }
  return result;
}

INT RJOB_OpenOutput(DeviceRecord* pdev, HANDLE printer) {
  if (pdev == nullptr) {
    return -1;
  }
  pdev->jobState.recordingState = 0;
  CLR_DisableColorCollector(&pdev->jobState.colorCollector);
  return OUT_Open(pdev->outputChannel, printer);
}

INT RJOB_CloseOutput(DeviceRecord* pdev) {
  OutputChannel* channel = ChannelOf(pdev);
  if (OUT_IsOpen(channel) == 1) {
    OUT_Close(channel);
  }
  return 0;
}

INT RJOB_Write(DeviceRecord* pdev, DWORD length, const void* bytes) {
  if (pdev == nullptr || (pdev->jobState.jobFlags & RJOB_FLAG_JOB_BEGUN) == 0) {
    return -1;
  }
  // OUT_Write answers a byte count, reduced here to 0. The bytes may still be waiting in the
  // buffer, so a sink failure can surface later.
  return OUT_Write(pdev->outputChannel, length, bytes) == -1 ? -1 : 0;
}

INT RJOB_OpenOwnJob(DeviceRecord* pdev, HANDLE printer, LPCWSTR documentName) {
  return OUT_OpenOwnJob(ChannelOf(pdev), printer, documentName);
}

INT RJOB_CloseJobOutput(DeviceRecord* pdev) {
  OutputChannel* channel = ChannelOf(pdev);
  if (channel == nullptr) {
    return -1;
  }
  // A handle other than the record's own belongs to a job the channel opened, whose page, document
  // and handle must be ended too.
  return channel->sink == pdev->printer ? OUT_Close(channel) : OUT_CloseOwnJob(channel);
}

INT RJOB_OpenTempOutputFile(DeviceRecord* pdev) {
  OutputChannel* channel = ChannelOf(pdev);
  if (channel == nullptr) {
    return -1;
  }
  // Cleared first, so a failure below leaves no earlier name behind.
  pdev->outputTempName[0] = 0;
  WCHAR name[MAX_PATH];
  if (!UTIL_MakeTempFileName(name, nullptr)) {
    return -1;
  }
  if (OUT_OpenFile(channel, name, nullptr, 1) != 0) {
    // The name function made the file; it goes again with the name.
    DeleteFileW(name);
    return -1;
  }
  lstrcpynW(pdev->outputTempName, name, MAX_PATH);
  return 0;
}

INT RJOB_CloseOutputFile(DeviceRecord* pdev) {
  return OUT_CloseFile(ChannelOf(pdev), nullptr);
}

INT RJOB_SwitchToPrinter(DeviceRecord* pdev) {
  OUT_SwitchToPrinter(ChannelOf(pdev));
  return 0;
}
