// Object drawing.
#include "gfx3d/ObjectDrawing.h"

#include <GL/gl.h>

#include <algorithm>
#include <cmath>

#include "gfx3d/GlTarget.h"
#include "gfx3d/ObjectBuilder.h"
#include "gfx3d/Rainbows3D.h"
#include "gfx3d/RendererAccess.h"
#include "gfx3d/Scene.h"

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

}  // namespace

FrameChoice chooseFrames(int32_t a, int32_t b, float t, bool smooth, int32_t frameCount) {
  FrameChoice choice;
  if (!smooth) {
    choice.first = a;
    choice.second = b;
    choice.weight = t;
    choice.cullFrame = b;
  } else {
    if (t > 1 || t < 0) t = std::fabs(std::fmod(t, 1.0f));
    const float f = static_cast<float>(a) + t * static_cast<float>(b - a);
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
  // e is the unit vector of the side offset scaled by viewCone * 1.05 * |q|^2, so |e|^2 needs only
  // that scale.
  const float eLength = state.viewCone * 1.05f * qSquared;
  return sideSquared >= eLength * eLength + r * r;
}

void drawMesh(Rainbows3D& state, MeshObjectX& mesh, int32_t a, int32_t b, float t, bool smooth,
              const std::vector<uint32_t>* list) {
  if (mesh.frames.empty() || mesh.frames[0].packed.empty()) return;
  const int32_t frameCount = static_cast<int32_t>(mesh.frames.size());
  const FrameChoice choice = chooseFrames(a, b, t, smooth, frameCount);
  if (outsideViewCone(state, mesh, choice.cullFrame)) return;
  if (!prepareGlDrawing()) return;

  const float alpha = rendererAlphaFactor();
  glColor4f(alpha, alpha, alpha, alpha);
  // The effect terms need multitexturing; effect modes 1 and 2 draw like the normal path with
  // generated normals, mode 3 draws nothing.
  if (state.effectOn) {
    if (state.effectMode == 3) return;
    generateNormals(mesh, state.effectMode == 1 && state.effectVariant == 2);
  }
  if (mesh.workVertices.empty()) mesh.prepare();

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
