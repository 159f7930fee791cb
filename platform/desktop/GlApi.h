#pragma once
// The OpenGL API for the desktop renderers: 3.3 core entry points, which the vendor-neutral GL
// library exports directly, so no loader is needed. Include this instead of the GL headers.

#ifndef GL_GLEXT_PROTOTYPES
#define GL_GLEXT_PROTOTYPES 1
#endif
#include <GL/gl.h>
#include <GL/glext.h>
#include <string>

namespace kelv::gl {

// A linked program from two shader sources; 0 (and `error` holds the compiler's words) on failure.
GLuint CompileProgram(const char* vertexSource, const char* fragmentSource, std::string& error);

}  // namespace kelv::gl
