// LeakSanitizer's suppressions, linked into every sanitized program: built in,
// they need no file path in LSAN_OPTIONS, which cannot hold a space.
//
// fontconfig keeps its configuration for the life of the process.
// libvorbisenc's setup for 6 channels at 44.1 kHz (5.1) loses a block that
// vorbis_info_clear never frees; the tests encode with it.
extern "C" __attribute__((visibility("default"), used)) const char* __lsan_default_suppressions()
{
    return "leak:libfontconfig\n"
           "leak:vorbis_encode_setup_init\n";
}
