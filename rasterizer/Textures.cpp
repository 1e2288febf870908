// Textures: names, binding, RGB565 images in the storage setRasterizerMemory names (the C heap by
// default), their parameters, and reading an image back.
#include <cstdlib>
#include <cstring>

#include "rasterizer/ContextState.h"

namespace raster {

namespace {

// These fallbacks are used while setRasterizerMemory has given no allocate function.
void* heapAllocate(uint32_t bytes) { return std::malloc(bytes); }
void heapRelease(void* p) { std::free(p); }

}  // namespace

// Name 0 selects the context's default texture. A bound name with no entry in the map gives null,
// and every caller then returns without doing anything.
Texture* boundTextureObject(Context& c) {
  if (c.boundTexture == 0) return &c.defaultTexture;
  auto it = c.textures.find(c.boundTexture);
  return it == c.textures.end() ? nullptr : &it->second;
}

// The texels are freed through the release function stored with the texture. A texture made before
// setRasterizerMemory changed therefore goes back to the allocator that made it. Clearing the
// sides leaves the texture without an image.
void releaseTexels(Texture& t) {
  if (t.texels != nullptr && t.release != nullptr) t.release(t.texels);
  t.texels = nullptr;
  t.width = t.height = 0;
}

void glGenTextures(GLsizei n, GLuint* names) {
  Context& c = context();
  if (names == nullptr) return;
  // Names already in use, names already handed out and name 0 are all skipped. With textures 1 and
  // 2 present and nextName at 1, the loop hands out 3. An n of zero or below writes nothing.
  for (GLsizei i = 0; i < n; ++i) {
    while (c.textures.count(c.nextName) != 0 || c.reservedNames.count(c.nextName) != 0 || c.nextName == 0) ++c.nextName;
    names[i] = c.nextName;
    c.reservedNames.insert(c.nextName++);
  }
}

// The first bind of a nonzero name creates its object and moves the name from reserved to live.
// This also marks the context used for rasterizerInUse.
void glBindTexture(GLenum target, GLuint texture) {
  Context& c = context();
  if (target != GL_TEXTURE_2D) return;
  c.used = true;
  if (texture != 0 && c.textures.find(texture) == c.textures.end()) {
    c.textures.emplace(texture, Texture());
    c.reservedNames.erase(texture);
  }
  c.boundTexture = texture;
}

// Unknown names only lose their reservation. Deleting the bound texture falls back to the default
// texture.
void glDeleteTextures(GLsizei n, const GLuint* names) {
  Context& c = context();
  if (names == nullptr) return;
  for (GLsizei i = 0; i < n; ++i) {
    const GLuint name = names[i];
    if (name == 0) continue;
    c.reservedNames.erase(name);
    auto it = c.textures.find(name);
    if (it == c.textures.end()) continue;
    releaseTexels(it->second);
    c.textures.erase(it);
    if (c.boundTexture == name) c.boundTexture = 0;
  }
}

// A generated name counts only after it has been bound, because until then it is held only in
// reservedNames.
GLboolean glIsTexture(GLuint name) { return name != 0 && context().textures.count(name) != 0 ? GL_TRUE : GL_FALSE; }

void glTexImage2D(GLenum target, GLint level, GLint, GLsizei w, GLsizei h, GLint border, GLenum format, GLenum type,
                  const GLvoid* data) {
  Context& c = context();
  if (target != GL_TEXTURE_2D || level != 0 || border != 0) return;
  Texture* t = boundTextureObject(c);
  if (t == nullptr) return;
  // The old image is dropped before the checks, so a rejected call still leaves the texture with
  // no image.
  releaseTexels(*t);
  // A power of two has a single bit set. For 256 (0x100), 0x100 & 0xFF is 0, while 192 fails the
  // test.
  const auto powerOfTwo = [](GLsizei v) { return v > 0 && v <= kMaxTextureSide && (v & (v - 1)) == 0; };
  // RGB565 images only; anything else leaves the texture without an image (it draws untextured).
  if (!powerOfTwo(w) || !powerOfTwo(h) || format != GL_RGB || type != GL_UNSIGNED_SHORT_5_6_5) return;
  // The largest image, 256 x 256 at 2 bytes per texel, needs 131072 bytes.
  const uint32_t bytes = static_cast<uint32_t>(w) * static_cast<uint32_t>(h) * 2;
  void* (*allocate)(uint32_t) = memory.allocate != nullptr ? memory.allocate : heapAllocate;
  t->texels = static_cast<uint16_t*>(allocate(bytes));
  // If allocation fails, the texture stays without an image, with sides 0.
  if (t->texels == nullptr) return;
  t->release = memory.allocate != nullptr ? memory.release : heapRelease;
  t->width = w;
  t->height = h;
  // A null data pointer gives an all-zero (black) image of the requested size.
  if (data != nullptr)
    std::memcpy(t->texels, data, bytes);
  else
    std::memset(t->texels, 0, bytes);
}

void glTexParameteri(GLenum target, GLenum name, GLint value) {
  Context& c = context();
  if (target != GL_TEXTURE_2D) return;
  Texture* t = boundTextureObject(c);
  if (t == nullptr) return;
  // Values are stored without checking them. Names other than the filters and wrap modes are
  // ignored.
  const GLenum v = static_cast<GLenum>(value);
  switch (name) {
    case GL_TEXTURE_MIN_FILTER:
      t->minFilter = v;
      break;
    case GL_TEXTURE_MAG_FILTER:
      t->magFilter = v;
      break;
    case GL_TEXTURE_WRAP_S:
      t->wrapS = v;
      break;
    case GL_TEXTURE_WRAP_T:
      t->wrapT = v;
      break;
    default:
      break;
  }
}

void glGetTexImage(GLenum target, GLint level, GLenum format, GLenum type, GLvoid* data) {
  Context& c = context();
  if (target != GL_TEXTURE_2D || level != 0 || format != GL_RGB || type != GL_UNSIGNED_SHORT_5_6_5 || data == nullptr)
    return;
  const Texture* t = boundTextureObject(c);
  if (t == nullptr || t->texels == nullptr) return;
  // data must hold width x height x 2 bytes.
  std::memcpy(data, t->texels, static_cast<size_t>(t->width) * static_cast<size_t>(t->height) * 2);
}

}  // namespace raster
