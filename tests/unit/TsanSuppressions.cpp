// Reports the thread sanitizer cannot judge, built into the sanitized test binary so that every way
// of running it (ctest, the binary by hand) hears of them.
#if defined(__SANITIZE_THREAD__)
extern "C" const char* __tsan_default_suppressions() {
  // PulseAudio creates its internal once-mutexes on whichever thread needs one first and publishes
  // them with its own atomics, compiled without the sanitizer: a lock taken on one thread after another
  // thread made the mutex looks unsynchronised. Only reports that pass through
  // PulseAudio's own mutex wrapper are left out; races in our callbacks are still reported.
  return "race:pa_mutex_lock\n";
}
#endif
