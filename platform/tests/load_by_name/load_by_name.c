/* Loads one library of the package by name into a process that did not link
 * the layer at start, as a tool, a language binding or a test harness does,
 * and calls one of its exports that needs no set-up. Run once per library,
 * each in a process of its own, so that every load is the first: a library
 * whose thread data must sit in glibc's static TLS block fails dlopen here
 * with "cannot allocate memory in static TLS block".
 *
 * Usage: load_by_name <library folder> <library>
 * Plain C on purpose: no header of the layer, no link to it; every type the
 * calls need is spelt out below with the sizes the Linux build gives them. */
#include <dlfcn.h>
#include <pthread.h>
#include <stdint.h>
#include <stdio.h>
#include <string.h>
#include <uchar.h>

typedef int32_t BOOL;
typedef uint8_t BYTE;
typedef uint16_t WORD;
typedef uint32_t DWORD;
typedef int16_t SHORT;
typedef int32_t LONG;
typedef int32_t INT;
typedef void* HANDLE;

#define DLL_PROCESS_ATTACH 1
#define HEAP_ZERO_MEMORY 0x00000008u
#define ERROR_MOD_NOT_FOUND 126u
#define ERROR_INVALID_PARAMETER 87u
#define DRVQUERY_USERMODE 1u

static int g_failures = 0;

static void Check(int ok, const char* what) {
  printf("%s %s\n", ok ? "ok  " : "FAIL", what);
  if (!ok) ++g_failures;
}

/* The export `name` of the library (or of a library it depends on). */
static void* Export(void* library, const char* name) {
  void* symbol = dlsym(library, name);
  if (symbol == NULL) {
    printf("FAIL dlsym(%s): %s\n", name, dlerror());
    ++g_failures;
  }
  return symbol;
}

/* ---- the layer: the heap and its per-thread caches ---------------------------- */

typedef HANDLE (*GetProcessHeapFn)(void);
typedef void* (*HeapAllocFn)(HANDLE, DWORD, size_t);
typedef BOOL (*HeapFreeFn)(HANDLE, DWORD, void*);
typedef size_t (*HeapSizeFn)(HANDLE, DWORD, const void*);
typedef INT (*MulDivFn)(INT, INT, INT);

struct HeapCalls {
  GetProcessHeapFn getProcessHeap;
  HeapAllocFn alloc;
  HeapFreeFn release;
  HeapSizeFn size;
  int failures;     /* written by the thread that runs HeapRounds */
  void* handedOver; /* a block made on one thread, freed on another */
};

/* Zeroed blocks of every small size class and a few large ones, each sized
 * exactly and freed again; answers the number of faults. */
static int HeapRounds(struct HeapCalls* calls) {
  static const size_t kSizes[] = {1, 16, 17, 100, 256, 1000, 4096, 4097, 70000};
  HANDLE heap = calls->getProcessHeap();
  int faults = 0;
  for (int round = 0; round < 200; ++round) {
    void* blocks[sizeof kSizes / sizeof kSizes[0]];
    for (size_t i = 0; i < sizeof kSizes / sizeof kSizes[0]; ++i) {
      blocks[i] = calls->alloc(heap, HEAP_ZERO_MEMORY, kSizes[i]);
      if (blocks[i] == NULL) {
        ++faults;
        continue;
      }
      const BYTE* bytes = blocks[i];
      for (size_t k = 0; k < kSizes[i]; ++k) faults += bytes[k] != 0;
      faults += calls->size(heap, 0, blocks[i]) != kSizes[i];
      memset(blocks[i], 0xA5, kSizes[i]);
    }
    for (size_t i = 0; i < sizeof kSizes / sizeof kSizes[0]; ++i) {
      if (blocks[i] != NULL) faults += calls->release(heap, 0, blocks[i]) == 0;
    }
  }
  return faults;
}

static void* HeapThread(void* argument) {
  struct HeapCalls* calls = argument;
  calls->failures = HeapRounds(calls);
  /* Freed by the main thread after this thread (and its cache) is gone. */
  calls->handedOver = calls->alloc(calls->getProcessHeap(), 0, 48);
  return NULL;
}

static void CheckLayer(void* library) {
  struct HeapCalls calls = {0};
  calls.getProcessHeap = (GetProcessHeapFn)Export(library, "GetProcessHeap");
  calls.alloc = (HeapAllocFn)Export(library, "HeapAlloc");
  calls.release = (HeapFreeFn)Export(library, "HeapFree");
  calls.size = (HeapSizeFn)Export(library, "HeapSize");
  MulDivFn mulDiv = (MulDivFn)Export(library, "MulDiv");
  if (calls.getProcessHeap == NULL || calls.alloc == NULL || calls.release == NULL || calls.size == NULL ||
      mulDiv == NULL) {
    return;
  }
  Check(mulDiv(7, 3, 2) == 11 && mulDiv(-7, 3, 2) == -11, "MulDiv rounds halves away from zero");
  Check(HeapRounds(&calls) == 0, "HeapAlloc on the main thread: zeroed blocks of the asked size, freed");

  struct HeapCalls threads[4];
  pthread_t ids[4];
  for (int i = 0; i < 4; ++i) {
    threads[i] = calls;
    if (pthread_create(&ids[i], NULL, HeapThread, &threads[i]) != 0) {
      Check(0, "pthread_create");
      return;
    }
  }
  int faults = 0;
  for (int i = 0; i < 4; ++i) {
    pthread_join(ids[i], NULL);
    faults += threads[i].failures;
    faults += threads[i].handedOver == NULL;
    if (threads[i].handedOver != NULL)
      faults += calls.release(calls.getProcessHeap(), 0, threads[i].handedOver) == 0;
  }
  Check(faults == 0, "HeapAlloc on four threads at once; their last blocks freed after the threads ended");
}

/* ---- the data managers, through the layer's loader ---------------------------- */

typedef HANDLE (*LoadLibraryWFn)(const char16_t*);
typedef void* (*GetProcAddressFn)(HANDLE, const char*);
typedef BOOL (*FreeLibraryFn)(HANDLE);
typedef DWORD (*GetLastErrorFn)(void);
typedef void (*SetLastErrorFn)(DWORD);

struct Loader {
  LoadLibraryWFn load;
  GetProcAddressFn find;
  FreeLibraryFn release;
  GetLastErrorFn lastError;
  SetLastErrorFn setLastError;
};

/* The layer's loader, reached through the library that depends on it. */
static int FindLoader(void* library, struct Loader* loader) {
  loader->load = (LoadLibraryWFn)Export(library, "LoadLibraryW");
  loader->find = (GetProcAddressFn)Export(library, "GetProcAddress");
  loader->release = (FreeLibraryFn)Export(library, "FreeLibrary");
  loader->lastError = (GetLastErrorFn)Export(library, "GetLastError");
  loader->setLastError = (SetLastErrorFn)Export(library, "SetLastError");
  return loader->load != NULL && loader->find != NULL && loader->release != NULL &&
         loader->lastError != NULL && loader->setLastError != NULL;
}

/* `windowsName` loaded by the layer's loader, which runs the library's entry
 * point as Windows does; null (and a failure) when it refuses. */
static HANDLE LoadThroughLayer(void* library, const char16_t* windowsName, struct Loader* loader,
                               const char* what) {
  if (!FindLoader(library, loader)) return NULL;
  HANDLE module = loader->load(windowsName);
  Check(module != NULL, what);
  return module;
}

typedef INT (*QueryStructSizeFn)(INT);

/* `watermarkBytes`: the watermark record of this build (wide or single-byte texts). */
static void CheckDataManager(void* library, const char16_t* windowsName, INT watermarkBytes) {
  struct Loader loader;
  HANDLE module = LoadThroughLayer(library, windowsName, &loader,
                                   "LoadLibraryW of the data manager (its entry point agreed)");
  if (module == NULL) return;
  QueryStructSizeFn byLoader = (QueryStructSizeFn)loader.find(module, "DMA_QueryStructSize");
  QueryStructSizeFn byName = (QueryStructSizeFn)Export(library, "DMA_QueryStructSize");
  Check(byLoader != NULL && byLoader == byName, "GetProcAddress finds the export dlsym finds");
  if (byName != NULL) {
    char what[96];
    snprintf(what, sizeof what, "DMA_QueryStructSize(watermark) = %d", (int)watermarkBytes);
    Check(byName(2) == watermarkBytes, what);
    Check(byName(1) == 0, "DMA_QueryStructSize(whole table) = 0: no record of its own");
  }
  Check(loader.release(module) != 0, "FreeLibrary");
}

static void CheckKestdm(void* library) {
  CheckDataManager(library, u"kestdm.dll", 308);
}
static void CheckKestdm32(void* library) {
  CheckDataManager(library, u"kestdm32.dll", 308);
}
static void CheckKestdma(void* library) {
  CheckDataManager(library, u"kestdma.dll", 162);
}

/* ---- the language monitors, through the layer's loader ------------------------- */

typedef void* (*InitializePrintMonitor2Fn)(void*, HANDLE*);

static void CheckMonitor(void* library, const char16_t* windowsName) {
  struct Loader loader;
  HANDLE module = LoadThroughLayer(library, windowsName, &loader,
                                   "LoadLibraryW of the monitor (its entry point made its heap and lock)");
  if (module == NULL) return;
  InitializePrintMonitor2Fn initialize =
      (InitializePrintMonitor2Fn)loader.find(module, "InitializePrintMonitor2");
  Check(initialize != NULL, "GetProcAddress(InitializePrintMonitor2)");
  if (initialize != NULL) {
    loader.setLastError(0);
    void* table = initialize(NULL, NULL);
    Check(table == NULL && loader.lastError() == ERROR_INVALID_PARAMETER,
          "InitializePrintMonitor2 without a spooler: null, ERROR_INVALID_PARAMETER");
  }
  Check(loader.release(module) != 0, "FreeLibrary (its entry point freed them)");
}

static void CheckKestlmb(void* library) {
  CheckMonitor(library, u"kestlmb.dll");
}
static void CheckKestlma(void* library) {
  CheckMonitor(library, u"kestlma.dll");
}

/* ---- the rendering driver ------------------------------------------------------- */

typedef BOOL (*DrvQueryDriverInfoFn)(DWORD, void*, DWORD, DWORD*);

static void CheckKestgr(void* library) {
  DrvQueryDriverInfoFn query = (DrvQueryDriverInfoFn)Export(library, "DrvQueryDriverInfo");
  if (query == NULL) return;
  BYTE buffer[8];
  memset(buffer, 0xEE, sizeof buffer);
  DWORD needed = 0;
  DWORD mode = 0;
  const BOOL answered = query(DRVQUERY_USERMODE, buffer, 4, &needed);
  memcpy(&mode, buffer, sizeof mode);
  Check(answered && needed == 4 && mode == 1 && buffer[4] == 0xEE, "DrvQueryDriverInfo: a user-mode driver");
}

/* ---- the management core and the status library ---------------------------------- */

typedef void (*PmcStringFromTextFn)(void*, const char*);
typedef void (*PmcStringEndFn)(void*);
typedef uint32_t (*PmcStringSizeFn)(const void*);
typedef const char* (*PmcStringTextFn)(const void*);

static void CheckKestpmc(void* library) {
  PmcStringFromTextFn make = (PmcStringFromTextFn)Export(library, "_ZN10CPmcStringC1EPKc");
  PmcStringSizeFn size = (PmcStringSizeFn)Export(library, "_ZNK10CPmcString4sizeEv");
  PmcStringTextFn text = (PmcStringTextFn)Export(library, "_ZNK10CPmcString5c_strEv");
  PmcStringEndFn end = (PmcStringEndFn)Export(library, "_ZN10CPmcStringD1Ev");
  if (make == NULL || size == NULL || text == NULL || end == NULL) return;
  /* Room for the object, whatever its members. */
  _Alignas(16) unsigned char object[256];
  make(object, "public");
  Check(size(object) == 6 && strcmp(text(object), "public") == 0,
        "CPmcString(\"public\"): six bytes, the text");
  end(object);
}

typedef int16_t (*TransportAvailableFn)(int32_t);

static void CheckKestpsw(void* library) {
  TransportAvailableFn available = (TransportAvailableFn)Export(library, "PSWTransportAvailable");
  if (available == NULL) return;
  /* A datagram socket is made and closed; nothing is sent. */
  Check(available(1) == 1, "PSWTransportAvailable(IP) = 1");
  Check(available(7) == 0, "PSWTransportAvailable(unknown protocol) = 0");
}

/* ---- the legacy bridges and recovery -------------------------------------------- */

typedef void* (*ResoGetHandleFn)(void);
typedef void (*ResoFreeHandleFn)(void*);
typedef SHORT (*ResoInitFn)(void*, WORD, WORD, WORD, WORD);
typedef SHORT (*ResoNewSizeFn)(void*, WORD, WORD, WORD, WORD, WORD*, WORD*);
typedef SHORT (*ResoParamFn)(void*, WORD, WORD, WORD, WORD);
typedef LONG (*ResoConvertFn)(void*, const BYTE*, WORD, WORD, WORD);
typedef SHORT (*ResoLineFn)(void*, BYTE*, WORD);

static void CheckKestrcv(void* library) {
  ResoGetHandleFn getHandle = (ResoGetHandleFn)Export(library, "ResoConv_GetHandle32");
  ResoFreeHandleFn freeHandle = (ResoFreeHandleFn)Export(library, "ResoConv_FreeHandle32");
  ResoInitFn init = (ResoInitFn)Export(library, "ResoConv_Init32");
  ResoNewSizeFn newSize = (ResoNewSizeFn)Export(library, "ResoConv_GetNewSize32");
  ResoParamFn param = (ResoParamFn)Export(library, "ResoConv_CreateConvParam32");
  ResoConvertFn convert = (ResoConvertFn)Export(library, "ResoConv_ConvertData32");
  ResoLineFn line = (ResoLineFn)Export(library, "ResoConv_GetLineData32");
  if (getHandle == NULL || freeHandle == NULL || init == NULL || newSize == NULL || param == NULL ||
      convert == NULL || line == NULL) {
    return;
  }
  /* An 8 x 4 gray image at 600 dpi, reduced to 300 dpi: each output pixel is
   * the rounded mean of a 2 x 2 square. */
  void* state = getHandle();
  Check(state != NULL, "ResoConv_GetHandle32");
  if (state == NULL) return;
  WORD width = 0, height = 0;
  Check(init(state, 1, 600, 600, 300) == 1, "ResoConv_Init32(area mean, 600 dpi to 300)");
  Check(newSize(state, 8, 4, 8, 4, &width, &height) == 1 && width == 4 && height == 2,
        "ResoConv_GetNewSize32: 4 x 2");
  Check(param(state, 8, 4, width, height) == 1, "ResoConv_CreateConvParam32");
  static const BYTE kExpected[2][4] = {{19, 79, 139, 199}, {33, 93, 153, 213}};
  int lines = 0;
  for (WORD y = 0; y < 4; ++y) {
    BYTE source[8];
    for (WORD x = 0; x < 8; ++x) source[x] = (BYTE)(x * 30 + y * 7);
    const LONG ready = convert(state, source, 8, 0, 8);
    if (ready == 0) continue;
    BYTE reduced[4] = {0};
    const int good = ready == 4 && lines < 2 && line(state, reduced, 4) == 1 &&
                     memcmp(reduced, kExpected[lines], sizeof reduced) == 0;
    Check(good, lines == 0 ? "reduced line 0: 19 79 139 199" : "reduced line 1: 33 93 153 213");
    ++lines;
  }
  Check(lines == 2, "two reduced lines");
  freeHandle(state);
}

typedef void* (*NieLoadFn)(const char*);
typedef void* (*NieImageBlockFn)(void*, WORD, WORD);

static void CheckKestnie(void* library) {
  NieLoadFn load = (NieLoadFn)Export(library, "NIE_LoadNIE32");
  NieImageBlockFn block = (NieImageBlockFn)Export(library, "NIE_CreateImgBlock32");
  if (load == NULL || block == NULL) return;
  /* Without the enhancement library (which only tests register) there is no
   * context: the load is refused cleanly and nothing is left. */
  Check(load("kestnone.dll") == NULL, "NIE_LoadNIE32 of a missing library: null");
  Check(block(NULL, 4, 4) == NULL, "NIE_CreateImgBlock32 without a context: null");
}

typedef SHORT (*RecoverDeleteFn)(DWORD, HANDLE, const char*, WORD);

static void CheckKestreco(void* library) {
  RecoverDeleteFn remove = (RecoverDeleteFn)Export(library, "PDRecover_DeleteBackupReg");
  if (remove == NULL) return;
  /* The layer reports an NT-family system, where recovery has nothing to do. */
  Check(remove(0, NULL, "Software", 1) == 1, "PDRecover_DeleteBackupReg on an NT-family system: RECO_OK");
}

/* ---- the table ------------------------------------------------------------------ */

struct Case {
  const char* name;
  void (*check)(void* library);
};

static const struct Case kCases[] = {
    {"platform", CheckLayer},  {"kestdm", CheckKestdm},   {"kestdm32", CheckKestdm32},
    {"kestdma", CheckKestdma}, {"kestgr", CheckKestgr},   {"kestlmb", CheckKestlmb},
    {"kestlma", CheckKestlma}, {"kestpmc", CheckKestpmc}, {"kestpsw", CheckKestpsw},
    {"kestnie", CheckKestnie}, {"kestrcv", CheckKestrcv}, {"kestreco", CheckKestreco},
};

int main(int argc, char** argv) {
  if (argc != 3) {
    fprintf(stderr, "usage: %s <library folder> <library>\n", argv[0]);
    return 2;
  }
  const struct Case* found = NULL;
  for (size_t i = 0; i < sizeof kCases / sizeof kCases[0]; ++i) {
    if (strcmp(kCases[i].name, argv[2]) == 0) found = &kCases[i];
  }
  if (found == NULL) {
    fprintf(stderr, "no case for library %s\n", argv[2]);
    return 2;
  }
  char path[4096];
  if (snprintf(path, sizeof path, "%s/lib%s.so", argv[1], argv[2]) >= (int)sizeof path) {
    fprintf(stderr, "folder name too long\n");
    return 2;
  }
  void* library = dlopen(path, RTLD_NOW | RTLD_LOCAL);
  Check(library != NULL, "dlopen");
  if (library == NULL) {
    printf("     %s\n", dlerror());
    return 1;
  }
  found->check(library);
  printf("%d failed\n", g_failures);
  return g_failures == 0 ? 0 : 1;
}
