// Sanitizer settings built into the sanitizer test programs: stop at the first report, so that
// any report fails its test.
extern "C" {
const char* __asan_default_options() { return "halt_on_error=1:detect_leaks=1"; }
const char* __ubsan_default_options() { return "halt_on_error=1:print_stacktrace=1"; }
const char* __tsan_default_options() { return "halt_on_error=1:second_deadlock_stack=1"; }
// fontconfig loses a few hundred bytes once per process, outside the kit's reach.
const char* __lsan_default_suppressions() { return "leak:libfontconfig.so\n"; }
}
