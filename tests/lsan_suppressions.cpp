// LeakSanitizer's suppressions, linked into every sanitized program: built in,
// they need no file path in LSAN_OPTIONS, which cannot hold a space.
//
// fontconfig keeps its configuration for the life of the process.
extern "C" __attribute__((visibility("default"), used)) const char* __lsan_default_suppressions()
{
    return "leak:libfontconfig\n";
}
