// fontconfig keeps its configuration for the life of the process.
extern "C" const char* __lsan_default_suppressions()
{
    return "leak:libfontconfig.so\nleak:libdbus-1.so\nleak:libGLX_mesa.so\nleak:libGL.so\nleak:swrast_dri.so\n"
           "leak:libX11.so\nleak:libubsan.so\n";
}
