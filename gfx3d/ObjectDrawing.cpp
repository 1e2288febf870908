// Object drawing.
#include "gfx3d/ObjectDrawing.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <new>

#include "gfx3d/GlTarget.h"
#include "gfx3d/Matrix4.h"
#include "gfx3d/ObjectBuilder.h"
#include "gfx3d/Rainbows3D.h"
#include "gfx3d/RendererAccess.h"
#include "gfx3d/Scene.h"
#include "rasterizer/Gl.h"

namespace {

constexpr GLsizei kStride = sizeof(RenderVertex);

int32_t clampFrame(int32_t frame, int32_t frameCount) { return std::clamp(frame, 0, std::max(frameCount - 1, 0)); }

// Applies the transform stack (levels 0 ... level) to the current GL matrix.
void applyTransformStack(const Rainbows3D& state) {
  for (int32_t n = 0; n <= state.level; ++n) {
    const TransformLevel& l = state.levels[n];
    for (int32_t i = 0; i < l.matrixCount; ++i) glMultMatrixf(l.matrices[i]);
    glTranslatef(l.translation[0], l.translation[1], l.translation[2]);
    for (int32_t i = l.rotationCount - 1; i >= 0; --i)
      glRotatef(l.rotations[i][0], l.rotations[i][1], l.rotations[i][2], l.rotations[i][3]);
    glScalef(l.scale[0], l.scale[1], l.scale[2]);
  }
}

// True when what the draw would put on screen lies wholly outside the clip volume of the current
// projection, modelview and transform stack. A blend of two frames with a weight in 0 ... 1 lies
// between them, so it is outside wherever both frames' bounding spheres are.
bool outsideClipVolume(const Rainbows3D& state, const MeshObjectX& mesh, const FrameChoice& choice) {
  if (!(choice.weight >= 0.0f && choice.weight <= 1.0f)) return false;
  float projection[16], modelview[16], object[16];
  glGetFloatv(GL_PROJECTION_MATRIX, projection);
  glGetFloatv(GL_MODELVIEW_MATRIX, modelview);
  state.objectMatrix(object);
  Matrix4 clip;
  std::memcpy(clip.m, projection, sizeof projection);
  clip.multiply(modelview);
  clip.multiply(object);
  BoundingSphere spheres[2];
  for (int k = 0; k < 2; ++k) {
    const MeshFrame& frame = mesh.frames[static_cast<size_t>(k == 0 ? choice.first : choice.second)];
    std::memcpy(spheres[k].centre, frame.centre, sizeof frame.centre);
    spheres[k].radius = frame.radius;
  }
  return spheresOutsideClipVolume(clip.m, spheres, 2);
}

}  // namespace

FrameChoice chooseFrames(int32_t a, int32_t b, float t, bool smooth, int32_t frameCount) {
  FrameChoice choice;
  // A factor that is not a number, or infinite (whose remainder is not a number), selects no point
  // between the frames: draw frame a as t = 0 does.
  if (!std::isfinite(t)) t = 0;
  if (!smooth) {
    choice.first = a;
    choice.second = b;
    choice.weight = t;
    choice.cullFrame = b;
  } else {
    if (t > 1 || t < 0) t = std::fabs(std::fmod(t, 1.0f));
    // b - a in 64 bits: frame numbers of opposite extremes would overflow 32.
    const float f = static_cast<float>(a) + t * static_cast<float>(static_cast<int64_t>(b) - a);
    // Saturating, so a wild frame number cannot overflow the conversion.
    const int32_t i = f >= 2147483520.0f ? 2147483520 : f <= -2147483520.0f ? -2147483520 : static_cast<int32_t>(f);
    if (a == b) {
      choice.first = choice.second = a;
      choice.weight = 0;
      choice.cullFrame = a;
    } else {
      choice.first = i;
      choice.second = i < 2147483520 ? i + 1 : i;
      choice.weight = f - static_cast<float>(i);
      choice.cullFrame = a < b ? i : choice.second;
    }
  }
  choice.first = clampFrame(choice.first, frameCount);
  choice.second = clampFrame(choice.second, frameCount);
  choice.cullFrame = clampFrame(choice.cullFrame, frameCount);
  return choice;
}

bool outsideViewCone(const Rainbows3D& state, const MeshObjectX& mesh, int32_t frame) {
  const MeshFrame& f = mesh.frames[static_cast<size_t>(frame)];
  const TransformLevel& base = state.levels[0];
  float c[3], d[3], v[3];
  for (int i = 0; i < 3; ++i) {
    c[i] = base.translation[i] + f.centre[i];
    d[i] = state.cameraTarget[i] - state.cameraEye[i];
    v[i] = c[i] - state.cameraEye[i];
  }
  const float r = f.radius * std::max({base.scale[0], base.scale[1], base.scale[2]});
  const float dSquared = d[0] * d[0] + d[1] * d[1] + d[2] * d[2];
  if (dSquared > 1e-7f) {
    const float length = std::sqrt(dSquared);
    for (float& x : d) x /= length;
  }
  const float p = v[0] * d[0] + v[1] * d[1] + v[2] * d[2];
  const float vSquared = v[0] * v[0] + v[1] * v[1] + v[2] * v[2];
  if (p < 0) return std::sqrt(vSquared) > r;
  float q[3], side[3];
  for (int i = 0; i < 3; ++i) {
    q[i] = p * d[i];
    side[i] = v[i] - q[i];
  }
  const float qSquared = q[0] * q[0] + q[1] * q[1] + q[2] * q[2];
  const float sideSquared = side[0] * side[0] + side[1] * side[1] + side[2] * side[2];
  // The cone's radius at the object's depth is viewCone * 1.05 * |q|. Scaling by |q|^2 instead, as
  // the classic form of this test does, narrows the cone to nothing near the camera (|q| < 1) and
  // culls objects in plain view; the larger of the two keeps everything either form keeps.
  const float qLength = std::sqrt(qSquared);
  const float eLength = state.viewCone * 1.05f * std::max(qLength, qSquared);
  return sideSquared >= eLength * eLength + r * r;
}

bool spheresOutsideClipVolume(const float clip[16], const BoundingSphere* spheres, size_t count) {
  // Point p is drawn only where -w <= x, y, z <= w for (x, y, z, w) = clip * (p, 1); each of the six
  // conditions is a half-space in object space, so spheres wholly outside one are never drawn.
  for (int axis = 0; axis < 3; ++axis) {
    for (float sign : {1.0f, -1.0f}) {
      float plane[4];
      for (int i = 0; i < 4; ++i) plane[i] = clip[i * 4 + 3] + sign * clip[i * 4 + axis];
      const float length = std::sqrt(plane[0] * plane[0] + plane[1] * plane[1] + plane[2] * plane[2]);
      if (!(length > 0.0f) || !std::isfinite(length)) continue;
      bool allOutside = count > 0;
      for (size_t k = 0; k < count && allOutside; ++k) {
        const float* c = spheres[k].centre;
        const float r = spheres[k].radius;
        const float distance = (plane[0] * c[0] + plane[1] * c[1] + plane[2] * c[2] + plane[3]) / length;
        // A margin for rounding: only what lies clearly outside counts.
        allOutside = distance + r < -1e-4f * (std::fabs(distance) + r);
      }
      if (allOutside) return true;
    }
  }
  return false;
}

void drawMesh(Rainbows3D& state, MeshObjectX& mesh, int32_t a, int32_t b, float t, bool smooth,
              const std::vector<uint32_t>* list) {
  if (mesh.frames.empty() || mesh.frames[0].packed.empty()) return;
  const int32_t frameCount = static_cast<int32_t>(mesh.frames.size());
  const FrameChoice choice = chooseFrames(a, b, t, smooth, frameCount);
  // The view cone decides cheaply; what it would cull is culled only when it also lies outside
  // what the projection shows, so nothing visible is ever skipped.
  const bool outsideCone = outsideViewCone(state, mesh, choice.cullFrame);
  if (!prepareGlDrawing()) return;
  if (outsideCone && outsideClipVolume(state, mesh, choice)) return;

  const float alpha = rendererAlphaFactor();
  glColor4f(alpha, alpha, alpha, alpha);
  // The effect terms need multitexturing; effect modes 1 and 2 draw like the normal path with
  // generated normals. Mode 3 prepares the mesh the same way (its normals stay generated for later
  // draws) and then draws nothing.
  try {
    if (state.effectOn) generateNormals(mesh, state.effectMode == 1 && state.effectVariant == 2);
    if (mesh.workVertices.empty()) mesh.prepare();
  } catch (const std::bad_alloc&) {
    // Nothing is drawn without the memory to prepare the mesh.
    std::printf("# malloc error\n");
    return;
  }
  if (state.effectOn && state.effectMode == 3) return;

  const MeshFrame& first = mesh.frames[static_cast<size_t>(choice.first)];
  const MeshFrame& second = mesh.frames[static_cast<size_t>(choice.second)];
  const RenderVertex* vertices;
  size_t count;
  if (choice.weight == 0 && state.texScrollU == 0 && state.texScrollV == 0) {
    vertices = first.triangles.data();
    count = first.triangles.size();
  } else {
    // Frames of one model share their record stream, but a damaged one may not: never blend past
    // the shortest list.
    count = std::min(mesh.workVertices.size(), first.triangles.size());
    if (choice.weight != 0) count = std::min(count, second.triangles.size());
    const float w = choice.weight;
    for (size_t k = 0; k < count; ++k) {
      RenderVertex& work = mesh.workVertices[k];
      if (w == 0) {
        work = first.triangles[k];
      } else {
        const RenderVertex& r = first.triangles[k];
        const RenderVertex& s = second.triangles[k];
        for (int i = 0; i < 3; ++i) {
          work.position[i] = r.position[i] + w * (s.position[i] - r.position[i]);
          work.normal[i] = r.normal[i] + w * (s.normal[i] - r.normal[i]);
        }
      }
      work.texCoord[0] += state.texScrollU;
      work.texCoord[1] += state.texScrollV;
    }
    vertices = mesh.workVertices.data();
  }
  if (count == 0) return;
  const char* base = reinterpret_cast<const char*>(vertices);

  glEnableClientState(GL_VERTEX_ARRAY);
  glVertexPointer(3, GL_FLOAT, kStride, base);
  int32_t textureA, textureB;
  currentTexturePair(textureA, textureB);
  if (textureA >= 0) {
    uint32_t name = 0;
    if (list != nullptr) {
      name = static_cast<size_t>(textureA) < list->size() ? (*list)[static_cast<size_t>(textureA)] : 0;
    } else {
      name = spriteTextureName(textureA);
    }
    glBindTexture(GL_TEXTURE_2D, name);
    glEnableClientState(GL_TEXTURE_COORD_ARRAY);
    glTexCoordPointer(2, GL_FLOAT, kStride, base + offsetof(RenderVertex, texCoord));
  }
  if (mesh.hasColours) {
    glEnableClientState(GL_COLOR_ARRAY);
    glColorPointer(3, GL_FLOAT, kStride, base + offsetof(RenderVertex, red));
  }
  glEnable(GL_COLOR_MATERIAL);
  glPushMatrix();
  applyTransformStack(state);
  if (state.lightMask != 0 || state.wantNormals) {
    glEnableClientState(GL_NORMAL_ARRAY);
    glNormalPointer(GL_FLOAT, kStride, base + offsetof(RenderVertex, normal));
  }
  glDrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(count));
  glDisableClientState(GL_VERTEX_ARRAY);
  glDisableClientState(GL_TEXTURE_COORD_ARRAY);
  glDisableClientState(GL_COLOR_ARRAY);
  glDisableClientState(GL_NORMAL_ARRAY);
  glPopMatrix();
  glColor4f(alpha, alpha, alpha, alpha);
}

void drawSlot(Rainbows3D& state, int32_t slot, int32_t a, int32_t b, float t, bool smooth) {
  ObjectSlot* target = state.slot(slot);
  if (target == nullptr || target->meshes.empty()) return;
  if (!target->isWorld) {
    drawMesh(state, *target->meshes[0], a, b, t, smooth, nullptr);
    return;
  }
  int32_t previousA, previousB;
  currentTexturePair(previousA, previousB);
  for (auto& mesh : target->meshes) {
    if (!target->textures.empty()) {
      bindTextures(state, mesh->textureA, mesh->textureB, &target->textures);
    } else {
      bindTextures(state, -1, -1, nullptr);
    }
    drawMesh(state, *mesh, a, b, t, smooth, &target->textures);
  }
  bindTextures(state, previousA, previousB, nullptr);
}
