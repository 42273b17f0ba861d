// fontconfig keeps a few bytes of its first initialisation until FcFini, which the program
// never calls (other libraries may still hold fontconfig objects at exit). LeakSanitizer
// reads this hook in sanitizer builds; other builds never call it.
extern "C" const char* __lsan_default_suppressions();

extern "C" const char* __lsan_default_suppressions()
{
    return "leak:libfontconfig.so\n";
}
