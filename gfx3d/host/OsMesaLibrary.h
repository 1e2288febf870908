// OsMesaLibrary: the OSMesa rasterizer, loaded into the process on first 3D use.
//
// The library (and the compiler stack behind it) is large; a program that never draws in 3D never
// maps it. load() opens it with dlopen, resolves the OSMesa calls the binding uses and every GL
// entry point of GlEntryPoints.h. When it is missing or incomplete, load() says so once on standard
// error and answers false from then on; 3D drawing then draws nothing.
#pragma once

#include <GL/osmesa.h>

struct OsMesaLibrary {
  OSMesaContext(GLAPIENTRY* createContextExt)(GLenum format, GLint depthBits, GLint stencilBits, GLint accumBits,
                                              OSMesaContext sharelist) = nullptr;
  GLboolean(GLAPIENTRY* makeCurrent)(OSMesaContext context, void* buffer, GLenum type, GLsizei width,
                                     GLsizei height) = nullptr;
  void(GLAPIENTRY* destroyContext)(OSMesaContext context) = nullptr;
  void(GLAPIENTRY* pixelStore)(GLint name, GLint value) = nullptr;

  // Loads and resolves everything on the first call; later calls answer the first call's result.
  bool load();

 private:
  int state = 0;  // 0 not tried, 1 loaded, -1 failed
};

// The process's one instance.
OsMesaLibrary& osMesaLibrary();
