// Linked into every test program and fuzz target. The system's GL, X11, D-Bus
// and fontconfig libraries keep a few allocations for the life of the process,
// and libgsf's compound-file reader drops some of its own on malformed files
// (through glib, whose frames are all a fast unwind shows); they are not ours to free, so the leak checker leaves them alone.
extern "C" const char* __lsan_default_suppressions()
{
    return "leak:libdbus-1.so\nleak:libGLX_mesa.so\nleak:libGL.so\nleak:swrast_dri.so\nleak:libX11.so\n"
           "leak:libubsan.so\nleak:libfontconfig.so\nleak:libgsf-1.so\nleak:libglib-2.0.so\n";
}
