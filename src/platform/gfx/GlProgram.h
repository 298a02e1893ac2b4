#pragma once
// Shader programs for the OpenGL code of the platform layers (the device, the
// window composition, the native controls): one way to build them, with the
// compiler's and linker's messages in the log.

namespace platform::gfx {

// A program from two GLSL sources, or 0 (after a log line) when a shader does
// not compile or the program does not link. The GL context must be current.
// The result is a GLuint.
unsigned int linkProgram(const char* vertexSource, const char* fragmentSource);

}
