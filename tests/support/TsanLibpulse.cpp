// Add to the SOURCES of a test program that plays through PulseAudio
// (nuv_test::PulseNullSink). libpulse is not built with ThreadSanitizer:
// its own threads and locks, set up inside the library, show as races
// between libpulse frames. Only those are silenced.
extern "C" const char* __tsan_default_suppressions() {
    return "race:libpulse\n"
           "race:libpulsecommon\n";
}
