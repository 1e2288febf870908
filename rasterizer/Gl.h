// The OpenGL 1.x subset the engine draws through, as the engine's own declarations: the types, the
// enumerant values (the standard numbers) and the entry points, so nothing of ours needs a system
// GL header. The entry points are realised by this folder's software rasterizer (Rasterizer.h).
//
// RASTERIZER_GL_ENTRY_POINTS lists every entry point as (result, name, parameters, arguments); the
// C entry points (GlEntryPoints.cpp) are generated from it, each calling raster::name in
// Rasterizer.h. A GL function used anywhere and missing here is an undefined symbol at link time.
#pragma once

#include <cstdint>

using GLenum = unsigned int;
using GLboolean = unsigned char;
using GLbitfield = unsigned int;
using GLvoid = void;
using GLbyte = signed char;
using GLshort = short;
using GLint = int;
using GLubyte = unsigned char;
using GLushort = unsigned short;
using GLuint = unsigned int;
using GLsizei = int;
using GLfloat = float;
using GLclampf = float;
using GLdouble = double;
using GLclampd = double;

// GL's own names for its constants, as the 3D layer writes them.
// NOLINTBEGIN(readability-identifier-naming)
// Boolean values and the error-free answer.
inline constexpr GLboolean GL_FALSE = 0;
// GLboolean is an unsigned char, so these two are the bytes 0 and 1; glIsEnabled and glIsTexture
// answer in this type.
inline constexpr GLboolean GL_TRUE = 1;
// GL_NO_ERROR shares the value 0 with GL_FALSE and GL_POINTS; a value means something only in the
// parameter it is passed to.
inline constexpr GLenum GL_NO_ERROR = 0;

// Primitives.
inline constexpr GLenum GL_POINTS = 0x0000;
// The primitive modes run from 0 to 9 without gaps, GL_POINTS through GL_POLYGON; the context
// starts with GL_TRIANGLES as its primitive.
inline constexpr GLenum GL_LINES = 0x0001;
inline constexpr GLenum GL_LINE_LOOP = 0x0002;
inline constexpr GLenum GL_LINE_STRIP = 0x0003;
inline constexpr GLenum GL_TRIANGLES = 0x0004;
inline constexpr GLenum GL_TRIANGLE_STRIP = 0x0005;
inline constexpr GLenum GL_TRIANGLE_FAN = 0x0006;
inline constexpr GLenum GL_QUADS = 0x0007;
inline constexpr GLenum GL_QUAD_STRIP = 0x0008;
inline constexpr GLenum GL_POLYGON = 0x0009;

// Comparison functions (depth and alpha test).
inline constexpr GLenum GL_NEVER = 0x0200;
// The eight comparison functions are consecutive, 0x0200 to 0x0207. Depth starts at GL_LESS and
// alpha at GL_ALWAYS, so the alpha test passes every fragment until it is changed.
inline constexpr GLenum GL_LESS = 0x0201;
inline constexpr GLenum GL_EQUAL = 0x0202;
inline constexpr GLenum GL_LEQUAL = 0x0203;
inline constexpr GLenum GL_GREATER = 0x0204;
inline constexpr GLenum GL_NOTEQUAL = 0x0205;
inline constexpr GLenum GL_GEQUAL = 0x0206;
inline constexpr GLenum GL_ALWAYS = 0x0207;

// Faces and winding.
inline constexpr GLenum GL_FRONT = 0x0404;
// The context starts with GL_BACK culled, GL_CCW as the front winding and GL_FRONT_AND_BACK as the
// colour-material face.
inline constexpr GLenum GL_BACK = 0x0405;
inline constexpr GLenum GL_FRONT_AND_BACK = 0x0408;
// glFrontFace stores whatever mode it is given without checking it against these two.
inline constexpr GLenum GL_CW = 0x0900;
inline constexpr GLenum GL_CCW = 0x0901;

// Capabilities (glEnable, glDisable, glIsEnabled) and state names (glGet*).
inline constexpr GLenum GL_CURRENT_COLOR = 0x0B00;
// glEnable and glDisable take the capabilities here and glGet* the state names. GL_CULL_FACE is a
// capability, while GL_CULL_FACE_MODE is the state that glCullFace sets.
inline constexpr GLenum GL_CURRENT_NORMAL = 0x0B02;
inline constexpr GLenum GL_CURRENT_TEXTURE_COORDS = 0x0B03;
// GL_POINT_SMOOTH, GL_LINE_SMOOTH, GL_LINE_STIPPLE, GL_POLYGON_SMOOTH, GL_STENCIL_TEST,
// GL_SCISSOR_TEST and GL_AUTO_NORMAL have no flag in capabilityFlag, so glEnable only records them
// in the context's set of other capabilities.
inline constexpr GLenum GL_POINT_SMOOTH = 0x0B10;
inline constexpr GLenum GL_POINT_SIZE = 0x0B11;
inline constexpr GLenum GL_LINE_SMOOTH = 0x0B20;
inline constexpr GLenum GL_LINE_WIDTH = 0x0B21;
inline constexpr GLenum GL_LINE_STIPPLE = 0x0B24;
inline constexpr GLenum GL_POLYGON_SMOOTH = 0x0B41;
inline constexpr GLenum GL_CULL_FACE = 0x0B44;
inline constexpr GLenum GL_CULL_FACE_MODE = 0x0B45;
inline constexpr GLenum GL_FRONT_FACE = 0x0B46;
// GL_LIGHTING has a flag of its own, besides the eight per-light flags.
inline constexpr GLenum GL_LIGHTING = 0x0B50;
inline constexpr GLenum GL_LIGHT_MODEL_AMBIENT = 0x0B53;
inline constexpr GLenum GL_SHADE_MODEL = 0x0B54;
// Switching GL_COLOR_MATERIAL from off to on copies the current colour into the material inside
// glEnable itself.
inline constexpr GLenum GL_COLOR_MATERIAL = 0x0B57;
inline constexpr GLenum GL_FOG = 0x0B60;
// glFogf stores only the density, start, end and mode names and ignores any other name; the
// context starts with density 1, start 0 and end 1.
inline constexpr GLenum GL_FOG_DENSITY = 0x0B62;
inline constexpr GLenum GL_FOG_START = 0x0B63;
inline constexpr GLenum GL_FOG_END = 0x0B64;
inline constexpr GLenum GL_FOG_MODE = 0x0B65;
// Only glFogfv takes GL_FOG_COLOR as four floats; passed to glFogf, the name is ignored.
inline constexpr GLenum GL_FOG_COLOR = 0x0B66;
inline constexpr GLenum GL_DEPTH_TEST = 0x0B71;
inline constexpr GLenum GL_DEPTH_FUNC = 0x0B74;
inline constexpr GLenum GL_STENCIL_TEST = 0x0B90;
inline constexpr GLenum GL_NORMALIZE = 0x0BA1;
inline constexpr GLenum GL_VIEWPORT = 0x0BA2;
inline constexpr GLenum GL_MODELVIEW_STACK_DEPTH = 0x0BA3;
inline constexpr GLenum GL_PROJECTION_STACK_DEPTH = 0x0BA4;
inline constexpr GLenum GL_MODELVIEW_MATRIX = 0x0BA6;
inline constexpr GLenum GL_PROJECTION_MATRIX = 0x0BA7;
// GL_MATRIX_MODE is numerically below GL_VIEWPORT though listed after it, so code must not assume
// this group is sorted.
inline constexpr GLenum GL_MATRIX_MODE = 0x0BA0;
inline constexpr GLenum GL_ALPHA_TEST = 0x0BC0;
inline constexpr GLenum GL_ALPHA_TEST_FUNC = 0x0BC1;
inline constexpr GLenum GL_ALPHA_TEST_REF = 0x0BC2;
// GL_DITHER is the one capability that Capabilities switches on at start.
inline constexpr GLenum GL_DITHER = 0x0BD0;
inline constexpr GLenum GL_BLEND = 0x0BE2;
inline constexpr GLenum GL_SCISSOR_TEST = 0x0C11;
// glClearColor stores the four values unclamped; they are clamped only when glClear packs them.
inline constexpr GLenum GL_COLOR_CLEAR_VALUE = 0x0C22;
// glHint ignores both its target and its mode, so these hint names and the hint values below have
// no effect.
inline constexpr GLenum GL_PERSPECTIVE_CORRECTION_HINT = 0x0C50;
inline constexpr GLenum GL_POLYGON_SMOOTH_HINT = 0x0C53;
// glPixelStorei ignores its arguments, so the pack and unpack names are accepted and dropped.
inline constexpr GLenum GL_UNPACK_ROW_LENGTH = 0x0CF2;
inline constexpr GLenum GL_UNPACK_ALIGNMENT = 0x0CF5;
inline constexpr GLenum GL_PACK_ALIGNMENT = 0x0D05;
inline constexpr GLenum GL_AUTO_NORMAL = 0x0D80;
inline constexpr GLenum GL_MAX_TEXTURE_SIZE = 0x0D33;
// The context keeps kLightCount, 8, lights, one for each of GL_LIGHT0 to GL_LIGHT7.
inline constexpr GLenum GL_MAX_LIGHTS = 0x0D31;
inline constexpr GLenum GL_TEXTURE_2D = 0x0DE1;
inline constexpr GLenum GL_POLYGON_OFFSET_POINT = 0x2A01;
// Texture name 0 stands for the context's default texture, not for an entry of its texture map.
inline constexpr GLenum GL_TEXTURE_BINDING_2D = 0x8069;
// The four array names go to glEnableClientState and glDisableClientState, not glEnable; each has
// a ClientArray record in the context, off at start.
inline constexpr GLenum GL_VERTEX_ARRAY = 0x8074;
inline constexpr GLenum GL_NORMAL_ARRAY = 0x8075;
inline constexpr GLenum GL_COLOR_ARRAY = 0x8076;
inline constexpr GLenum GL_TEXTURE_COORD_ARRAY = 0x8078;

// Hints.
inline constexpr GLenum GL_DONT_CARE = 0x1100;
inline constexpr GLenum GL_FASTEST = 0x1101;
inline constexpr GLenum GL_NICEST = 0x1102;

// Data types.
inline constexpr GLenum GL_UNSIGNED_BYTE = 0x1401;
// GL_FLOAT is a ClientArray's type before any pointer call sets one.
inline constexpr GLenum GL_FLOAT = 0x1406;
// This names the 16-bit colour layout of 5, 6 and 5 bits that glClear packs.
inline constexpr GLenum GL_UNSIGNED_SHORT_5_6_5 = 0x8363;

// Matrix modes.
inline constexpr GLenum GL_MODELVIEW = 0x1700;
// The context starts in GL_MODELVIEW; the modelview and projection stacks hold 32 matrices each,
// while GL_TEXTURE selects a single matrix without a stack.
inline constexpr GLenum GL_PROJECTION = 0x1701;
inline constexpr GLenum GL_TEXTURE = 0x1702;

// Pixel formats.
inline constexpr GLenum GL_RGB = 0x1907;
inline constexpr GLenum GL_RGBA = 0x1908;

// Shading.
inline constexpr GLenum GL_FLAT = 0x1D00;
// glShadeModel accepts only these two values and ignores any other; the context starts smooth.
inline constexpr GLenum GL_SMOOTH = 0x1D01;

// Strings.
inline constexpr GLenum GL_VENDOR = 0x1F00;
// glGetString takes these names and answers with a const GLubyte pointer.
inline constexpr GLenum GL_RENDERER = 0x1F01;
inline constexpr GLenum GL_VERSION = 0x1F02;
inline constexpr GLenum GL_EXTENSIONS = 0x1F03;

// Lights and materials.
inline constexpr GLenum GL_AMBIENT = 0x1200;
// Material defaults are ambient 0.2 and diffuse 0.8; lights start black, except light 0's diffuse
// and specular, which are white.
inline constexpr GLenum GL_DIFFUSE = 0x1201;
inline constexpr GLenum GL_SPECULAR = 0x1202;
inline constexpr GLenum GL_POSITION = 0x1203;
inline constexpr GLenum GL_SPOT_DIRECTION = 0x1204;
inline constexpr GLenum GL_SPOT_EXPONENT = 0x1205;
// The Light record starts with a cutoff of 180 and keeps its cosine, -1, alongside it.
inline constexpr GLenum GL_SPOT_CUTOFF = 0x1206;
// A light's attenuation starts at constant 1, linear 0 and quadratic 0.
inline constexpr GLenum GL_CONSTANT_ATTENUATION = 0x1207;
inline constexpr GLenum GL_LINEAR_ATTENUATION = 0x1208;
inline constexpr GLenum GL_QUADRATIC_ATTENUATION = 0x1209;
inline constexpr GLenum GL_EMISSION = 0x1600;
inline constexpr GLenum GL_SHININESS = 0x1601;
// GL_AMBIENT_AND_DIFFUSE is the colour-material mode the context starts with.
inline constexpr GLenum GL_AMBIENT_AND_DIFFUSE = 0x1602;
// Only lights 0, 1 and 7 are named here, but capabilityFlag tests the whole range GL_LIGHT0 to
// GL_LIGHT7, so 0x4002 to 0x4006 reach lights 2 to 6.
inline constexpr GLenum GL_LIGHT0 = 0x4000;
inline constexpr GLenum GL_LIGHT1 = 0x4001;
inline constexpr GLenum GL_LIGHT7 = 0x4007;

// Fog modes.
inline constexpr GLenum GL_EXP = 0x0800;
inline constexpr GLenum GL_EXP2 = 0x0801;
// GL_LINEAR serves both as a fog mode and as a texture filter; its value, 0x2601, is a Texture's
// default magnification filter.
inline constexpr GLenum GL_LINEAR = 0x2601;

// Texture parameters and values.
inline constexpr GLenum GL_NEAREST = 0x2600;
// A Texture's default minification filter, GL_NEAREST_MIPMAP_LINEAR, is not declared here, so
// Context.h writes it as a bare number.
inline constexpr GLenum GL_TEXTURE_MAG_FILTER = 0x2800;
inline constexpr GLenum GL_TEXTURE_MIN_FILTER = 0x2801;
inline constexpr GLenum GL_TEXTURE_WRAP_S = 0x2802;
inline constexpr GLenum GL_TEXTURE_WRAP_T = 0x2803;
// A Texture starts with GL_REPEAT on both axes.
inline constexpr GLenum GL_CLAMP = 0x2900;
inline constexpr GLenum GL_REPEAT = 0x2901;
inline constexpr GLenum GL_CLAMP_TO_EDGE = 0x812F;

// Clear masks.
inline constexpr GLbitfield GL_DEPTH_BUFFER_BIT = 0x00000100;
// The two clear bits are distinct, so glClear handles a mask with both, either or neither, and it
// tests no other bit.
inline constexpr GLbitfield GL_COLOR_BUFFER_BIT = 0x00004000;
// NOLINTEND(readability-identifier-naming)

#define RASTERIZER_GL_ENTRY_POINTS(X)                                                                                  \
  X(void, glAlphaFunc, (GLenum func, GLclampf ref), (func, ref))                                                       \
  X(void, glBegin, (GLenum mode), (mode))                                                                              \
  X(void, glBindTexture, (GLenum target, GLuint texture), (target, texture))                                           \
  X(void, glClear, (GLbitfield mask), (mask))                                                                          \
  X(void, glClearColor, (GLclampf r, GLclampf g, GLclampf b, GLclampf a), (r, g, b, a))                                \
  X(void, glColor3f, (GLfloat r, GLfloat g, GLfloat b), (r, g, b))                                                     \
  X(void, glColor4f, (GLfloat r, GLfloat g, GLfloat b, GLfloat a), (r, g, b, a))                                       \
  X(void, glColorMaterial, (GLenum face, GLenum mode), (face, mode))                                                   \
  X(void, glColorPointer, (GLint size, GLenum type, GLsizei stride, const GLvoid* data), (size, type, stride, data))   \
  X(void, glCullFace, (GLenum mode), (mode))                                                                           \
  X(void, glDeleteTextures, (GLsizei n, const GLuint* names), (n, names))                                              \
  X(void, glDepthFunc, (GLenum func), (func))                                                                          \
  X(void, glDisable, (GLenum cap), (cap))                                                                              \
  X(void, glDisableClientState, (GLenum cap), (cap))                                                                   \
  X(void, glDrawArrays, (GLenum mode, GLint first, GLsizei count), (mode, first, count))                               \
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
  X(void, glNormal3f, (GLfloat x, GLfloat y, GLfloat z), (x, y, z))                                                    \
  X(void, glNormalPointer, (GLenum type, GLsizei stride, const GLvoid* data), (type, stride, data))                    \
  X(void, glOrtho, (GLdouble l, GLdouble r, GLdouble b, GLdouble t, GLdouble n, GLdouble f), (l, r, b, t, n, f))       \
  X(void, glPixelStorei, (GLenum name, GLint value), (name, value))                                                    \
  X(void, glPointSize, (GLfloat size), (size))                                                                         \
  X(void, glPopMatrix, (void), ())                                                                                     \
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
  X(void, glViewport, (GLint x, GLint y, GLsizei w, GLsizei h), (x, y, w, h))

// NOLINTNEXTLINE(bugprone-macro-parentheses): the parameter list is one in parentheses already.
#define RASTERIZER_DECLARE_GL(result, name, parameters, arguments) extern "C" result name parameters;
// Each X(result, name, parameters, arguments) becomes extern "C" result name parameters;, so
// glClear becomes extern "C" void glClear(GLbitfield mask);. The argument list is unused here, and
// the #undef frees the macro name for other expansions of the list.
RASTERIZER_GL_ENTRY_POINTS(RASTERIZER_DECLARE_GL)
#undef RASTERIZER_DECLARE_GL
