// The OpenGL 1.x entry points the 3D layer calls, as one table: (result, name, parameters,
// arguments). GlEntryPoints.cpp defines each as a function that calls through the pointer that
// OsMesaLibrary resolved when the rasterizer was loaded, so nothing of ours links against it.
// A GL function used anywhere in the engine, its tests or benchmarks and missing here shows up as
// an undefined symbol at link time: add its row.
#pragma once

// Defining GL_GLEXT_PROTOTYPES before the GL headers makes glext.h declare extension functions
// such as glWindowPos2i as ordinary prototypes. Every name in the table below is then declared by
// the headers. The forwarding definitions in GlEntryPoints.cpp must agree with those declarations,
// so a row whose types differ from the header's fails to compile rather than linking a mismatched
// function.
#define GL_GLEXT_PROTOTYPES 1
#include <GL/gl.h>
#include <GL/glext.h>

// Each row is fed to a caller-supplied macro X as (result type, name, parameter list with names,
// argument list passing those names). The rows are expanded three times: as members of
// GlFunctionTable, as forwarding functions in GlEntryPoints.cpp, and as dlsym lookups by the
// stringized name in OsMesaLibrary::load. One added row therefore updates all three. The argument
// list must name the parameters in the same order, because the forwarder passes them exactly as
// written. For example, the glClear row yields the member void(GLAPIENTRY* glClear)(GLbitfield
// mask), a function glClear(GLbitfield mask) calling glFunctions.glClear(mask), and a lookup of
// "glClear".
#define GL_ENTRY_POINTS(X)                                                                                             \
  X(void, glAlphaFunc, (GLenum func, GLclampf ref), (func, ref))                                                       \
  X(void, glBegin, (GLenum mode), (mode))                                                                              \
  X(void, glBindTexture, (GLenum target, GLuint texture), (target, texture))                                           \
  X(void, glClear, (GLbitfield mask), (mask))                                                                          \
  X(void, glClearColor, (GLclampf r, GLclampf g, GLclampf b, GLclampf a), (r, g, b, a))                                \
  X(void, glColor3f, (GLfloat r, GLfloat g, GLfloat b), (r, g, b))                                                     \
  X(void, glColor4f, (GLfloat r, GLfloat g, GLfloat b, GLfloat a), (r, g, b, a))                                       \
  X(void, glColorMask, (GLboolean r, GLboolean g, GLboolean b, GLboolean a), (r, g, b, a))                             \
  X(void, glColorMaterial, (GLenum face, GLenum mode), (face, mode))                                                   \
  X(void, glColorPointer, (GLint size, GLenum type, GLsizei stride, const GLvoid* data), (size, type, stride, data))   \
  X(void, glDeleteTextures, (GLsizei n, const GLuint* names), (n, names))                                              \
  X(void, glDepthFunc, (GLenum func), (func))                                                                          \
  X(void, glDisable, (GLenum cap), (cap))                                                                              \
  X(void, glDisableClientState, (GLenum cap), (cap))                                                                   \
  X(void, glDrawArrays, (GLenum mode, GLint first, GLsizei count), (mode, first, count))                               \
  X(void, glDrawPixels, (GLsizei w, GLsizei h, GLenum format, GLenum type, const GLvoid* data),                        \
    (w, h, format, type, data))                                                                                        \
  X(void, glEnable, (GLenum cap), (cap))                                                                               \
  X(void, glEnableClientState, (GLenum cap), (cap))                                                                    \
  X(void, glEnd, (void), ())                                                                                           \
  X(void, glFinish, (void), ())                                                                                        \
  X(void, glFogf, (GLenum name, GLfloat value), (name, value))                                                         \
  X(void, glFogfv, (GLenum name, const GLfloat* values), (name, values))                                               \
  X(void, glFogi, (GLenum name, GLint value), (name, value))                                                           \
  X(void, glFrontFace, (GLenum mode), (mode))                                                                          \
  X(void, glFrustum, (GLdouble l, GLdouble r, GLdouble b, GLdouble t, GLdouble n, GLdouble f), (l, r, b, t, n, f))     \
  X(void, glGenTextures, (GLsizei n, GLuint * names), (n, names))                                                      \
  X(void, glGetDoublev, (GLenum name, GLdouble * values), (name, values))                                              \
  X(void, glGetFloatv, (GLenum name, GLfloat * values), (name, values))                                                \
  X(void, glGetIntegerv, (GLenum name, GLint * values), (name, values))                                                \
  X(const GLubyte*, glGetString, (GLenum name), (name))                                                                \
  X(void, glGetTexImage, (GLenum target, GLint level, GLenum format, GLenum type, GLvoid * data),                      \
    (target, level, format, type, data))                                                                               \
  X(void, glHint, (GLenum target, GLenum mode), (target, mode))                                                        \
  X(GLboolean, glIsEnabled, (GLenum cap), (cap))                                                                       \
  X(GLboolean, glIsTexture, (GLuint name), (name))                                                                     \
  X(void, glLightf, (GLenum light, GLenum name, GLfloat value), (light, name, value))                                  \
  X(void, glLightfv, (GLenum light, GLenum name, const GLfloat* values), (light, name, values))                        \
  X(void, glLineWidth, (GLfloat width), (width))                                                                       \
  X(void, glLoadIdentity, (void), ())                                                                                  \
  X(void, glLoadMatrixf, (const GLfloat* m), (m))                                                                      \
  X(void, glMatrixMode, (GLenum mode), (mode))                                                                         \
  X(void, glMultMatrixf, (const GLfloat* m), (m))                                                                      \
  X(void, glNormalPointer, (GLenum type, GLsizei stride, const GLvoid* data), (type, stride, data))                    \
  X(void, glOrtho, (GLdouble l, GLdouble r, GLdouble b, GLdouble t, GLdouble n, GLdouble f), (l, r, b, t, n, f))       \
  X(void, glPixelStorei, (GLenum name, GLint value), (name, value))                                                    \
  X(void, glPixelZoom, (GLfloat x, GLfloat y), (x, y))                                                                 \
  X(void, glPointSize, (GLfloat size), (size))                                                                         \
  X(void, glPopAttrib, (void), ())                                                                                     \
  X(void, glPopClientAttrib, (void), ())                                                                               \
  X(void, glPopMatrix, (void), ())                                                                                     \
  X(void, glPushAttrib, (GLbitfield mask), (mask))                                                                     \
  X(void, glPushClientAttrib, (GLbitfield mask), (mask))                                                               \
  X(void, glPushMatrix, (void), ())                                                                                    \
  X(void, glRotatef, (GLfloat angle, GLfloat x, GLfloat y, GLfloat z), (angle, x, y, z))                               \
  X(void, glScalef, (GLfloat x, GLfloat y, GLfloat z), (x, y, z))                                                      \
  X(void, glShadeModel, (GLenum mode), (mode))                                                                         \
  X(void, glTexCoord2f, (GLfloat s, GLfloat t), (s, t))                                                                \
  X(void, glTexCoordPointer, (GLint size, GLenum type, GLsizei stride, const GLvoid* data),                            \
    (size, type, stride, data))                                                                                        \
  X(void, glTexImage2D,                                                                                                \
    (GLenum target, GLint level, GLint internalFormat, GLsizei w, GLsizei h, GLint border, GLenum format, GLenum type, \
     const GLvoid* data),                                                                                              \
    (target, level, internalFormat, w, h, border, format, type, data))                                                 \
  X(void, glTexParameteri, (GLenum target, GLenum name, GLint value), (target, name, value))                           \
  X(void, glTranslatef, (GLfloat x, GLfloat y, GLfloat z), (x, y, z))                                                  \
  X(void, glVertex2f, (GLfloat x, GLfloat y), (x, y))                                                                  \
  X(void, glVertex3f, (GLfloat x, GLfloat y, GLfloat z), (x, y, z))                                                    \
  X(void, glVertex3fv, (const GLfloat* v), (v))                                                                        \
  X(void, glVertexPointer, (GLint size, GLenum type, GLsizei stride, const GLvoid* data), (size, type, stride, data))  \
  X(void, glViewport, (GLint x, GLint y, GLsizei w, GLsizei h), (x, y, w, h))                                          \
  X(void, glWindowPos2i, (GLint x, GLint y), (x, y))

// The resolved entry points, null until the library is loaded.
struct GlFunctionTable {
// The parameter list cannot be put in parentheses: it is one already.
// NOLINTNEXTLINE(bugprone-macro-parentheses)
#define GL_TABLE_MEMBER(result, name, parameters, arguments) result(GLAPIENTRY* name) parameters = nullptr;
  // Each row becomes one function-pointer member named like the GL function it holds, defaulting
  // to nullptr. For example, the glGetString row becomes const GLubyte*(GLAPIENTRY*
  // glGetString)(GLenum name). A default-constructed table is thus entirely null, which is what
  // the forwarders test before calling. It is also the state of the local table
  // OsMesaLibrary::load fills before publishing it.
  GL_ENTRY_POINTS(GL_TABLE_MEMBER)
#undef GL_TABLE_MEMBER
};

// This is the one process-wide table, defined in GlEntryPoints.cpp. OsMesaLibrary::load assigns it
// only after every entry resolved, replacing it whole, so the forwarders never see a partly filled
// table.
extern GlFunctionTable glFunctions;
