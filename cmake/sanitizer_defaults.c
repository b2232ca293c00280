/* Linked into every program of the sanitizer build.
 *
 * The address sanitizer's runtime guesses the extent of a library's dynamic
 * thread-local block from the 16 bytes before it whenever the block starts 16
 * bytes into a page (the layout of old C libraries). Here the C library takes
 * those blocks from the sanitizer's own allocator, so the 16 bytes are a chunk
 * header; the leak checker then scans a garbage range at exit and dies
 * ("Tracer caught signal 11"), depending only on where the heap happened to
 * put an 8-byte block. Without the hook the leak checker still reaches every
 * dynamic block, through the thread's vector of blocks, which it scans as heap.
 *
 * The runtime reads these options before any library of ours runs, and only
 * the program's own definition comes ahead of the runtime's default in the
 * symbol lookup, hence one copy per program. Options given in ASAN_OPTIONS
 * still win. */
const char* __asan_default_options(void);
const char* __asan_default_options(void) {
  return "intercept_tls_get_addr=0";
}
