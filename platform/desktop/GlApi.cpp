/*
 * Builds GL programs from source text. CompileProgram compiles both shaders, links them and
 * returns the program, and on a failure at either stage deletes what it made so far and hands back
 * the driver's log.
 */
#include "platform/desktop/GlApi.h"

#include <vector>

namespace kelv::gl {

namespace {

std::string InfoLog(GLuint object, bool program) {
    GLint length = 0;
    if (program) {
        glGetProgramiv(object, GL_INFO_LOG_LENGTH, &length);
    } else {
        glGetShaderiv(object, GL_INFO_LOG_LENGTH, &length);
    }
    if (length <= 0) return {};
    // The zero-filled spare byte keeps the text terminated whatever the driver writes.
    std::vector<char> text(static_cast<size_t>(length) + 1, '\0');
    if (program) {
        glGetProgramInfoLog(object, length, nullptr, text.data());
    } else {
        glGetShaderInfoLog(object, length, nullptr, text.data());
    }
    return std::string(text.data());
}

GLuint CompileShader(GLenum kind, const char* source, std::string& error) {
    const GLuint shader = glCreateShader(kind);
    glShaderSource(shader, 1, &source, nullptr);
    glCompileShader(shader);
    GLint ok = GL_FALSE;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (ok != GL_TRUE) {
        error = InfoLog(shader, false);
        glDeleteShader(shader);
        return 0;
    }
    return shader;
}

}  // namespace

// Stops at the first stage that fails, so the error text belongs to that stage. The log can be
// empty, which makes the 0 result the sign of failure.
GLuint CompileProgram(const char* vertexSource, const char* fragmentSource, std::string& error) {
    const GLuint vertex = CompileShader(GL_VERTEX_SHADER, vertexSource, error);
    if (!vertex) return 0;
    const GLuint fragment = CompileShader(GL_FRAGMENT_SHADER, fragmentSource, error);
    if (!fragment) {
        glDeleteShader(vertex);
        return 0;
    }
    const GLuint program = glCreateProgram();
    glAttachShader(program, vertex);
    glAttachShader(program, fragment);
    glLinkProgram(program);
    // GL keeps an attached shader until its program is deleted, so these calls only give up our
    // own hold.
    glDeleteShader(vertex);
    glDeleteShader(fragment);
    GLint ok = GL_FALSE;
    glGetProgramiv(program, GL_LINK_STATUS, &ok);
    if (ok != GL_TRUE) {
        error = InfoLog(program, true);
        glDeleteProgram(program);
        return 0;
    }
    return program;
}

}  // namespace kelv::gl
