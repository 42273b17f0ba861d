// Libraries that keep what they allocated once until the process ends, which LeakSanitizer
// reports at the program's exit: fontconfig keeps its first initialisation until FcFini, and
// the session bus connection of libdbus (through the desktop's D-Bus integration) keeps its
// tables until dbus_shutdown; the program calls neither, since other libraries may still hold
// their objects at exit. LeakSanitizer reads this hook in sanitizer builds; other builds never
// call it.
extern "C" const char* __lsan_default_suppressions();

extern "C" const char* __lsan_default_suppressions()
{
    return "leak:libfontconfig.so\n"
           "leak:libdbus-1.so\n"
           "leak:libQt6DBus.so\n";
}
