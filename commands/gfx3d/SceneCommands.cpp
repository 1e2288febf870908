// Scene commands: argument conversion, then the 3D state's scene, drawing, polygon and text code.
#include "commands/gfx3d/SceneCommands.h"

#include <cstring>

#include "commands/gfx3d/ObjectCommands.h"
#include "gfx3d/ObjectDrawing.h"
#include "gfx3d/Rainbows3D.h"
#include "gfx3d/RendererAccess.h"
#include "gfx3d/Scene.h"
#include "gfx3d/Text3D.h"
#include "gfx3d/TexturedPolygon.h"
#include "registry/Services.h"

namespace {

// Narrows a runtime Number to float. Every scene function below takes floats, so any precision
// beyond float is lost at this point.
float asFloat(Number value) { return static_cast<float>(value); }

}  // namespace

// withScene runs the lambda only while the 3D state exists, which is how each command here does
// nothing before then.
Number cmdBeginScene3D(Number nearPlane, Number farPlane, Number fov) {
  withScene([&](Rainbows3D& scene) { beginScene(scene, asFloat(nearPlane), asFloat(farPlane), asFloat(fov)); });
  return 0;
}

Number cmdEndScene3D() {
  // Only the renderer viewport is reset and the scene is left untouched. Going through withScene
  // still makes this a no-op without 3D state.
  withScene([](Rainbows3D&) { resetRendererViewport(); });
  return 0;
}

Number cmdClearDepth() {
  withScene([](Rainbows3D& scene) { clearDepth(scene); });
  return 0;
}

Number cmdSetCamera(Number eyeX, Number eyeY, Number eyeZ, Number targetX, Number targetY, Number targetZ) {
  withScene([&](Rainbows3D& scene) {
    const float eye[3] = {asFloat(eyeX), asFloat(eyeY), asFloat(eyeZ)};
    const float target[3] = {asFloat(targetX), asFloat(targetY), asFloat(targetZ)};
    setCamera(scene, eye, target);
  });
  return 0;
}

Number cmdSetCameraUp(Number x, Number y, Number z) {
  withScene([&](Rainbows3D& scene) {
    // Only stores the vector. It takes effect when cmdSetCamera next calls setCamera with this
    // scene.
    scene.cameraUp[0] = asFloat(x);
    scene.cameraUp[1] = asFloat(y);
    scene.cameraUp[2] = asFloat(z);
  });
  return 0;
}

Number cmdSetCulling(Number mode) {
  // The mode is folded to its sign before it reaches setCulling, so 0.5 gives 1, -3 gives -1 and 0
  // gives 0.
  withScene([&](Rainbows3D& scene) { setCulling(scene, mode > 0 ? 1 : mode < 0 ? -1 : 0); });
  return 0;
}

Number cmdSetFog(Number colour, Number exponential, Number startOrDensity, Number end) {
  withScene([&](Rainbows3D& scene) {
    // The exponential flag goes through toInt32 before the test, so a fraction that converts to 0
    // chooses linear fog.
    setFog(scene, colourArgument(colour), toInt32(exponential) != 0, asFloat(startOrDensity), asFloat(end));
  });
  return 0;
}

Number cmdSetLight(Number index, Number colour, Number x, Number y, Number z, Number dx, Number dy, Number dz,
                   Number cutoff) {
  withScene([&](Rainbows3D& scene) {
    const float position[3] = {asFloat(x), asFloat(y), asFloat(z)};
    const float direction[3] = {asFloat(dx), asFloat(dy), asFloat(dz)};
    // The index reaches setLight unreduced. The wrap to eight lights and the negative-index case
    // are handled there.
    setLight(scene, toInt32(index), colourArgument(colour), position, direction, asFloat(cutoff));
  });
  return 0;
}

// Position and direction zero with cutoff 180 is the light code's point light at the camera.
Number cmdSetHeadlight(Number index, Number colour) { return cmdSetLight(index, colour, 0, 0, 0, 0, 0, 0, 180); }

Number cmdSetEffectVariant(Number value) {
  // C++ % keeps the dividend's sign, so 4 gives 1 but -1 stays -1.
  withScene([&](Rainbows3D& scene) { scene.effectVariant = toInt32(value) % 3; });
  return 0;
}

Number cmdSetWantNormals(Number flag) {
  withScene([&](Rainbows3D& scene) { scene.wantNormals = flag != 0; });
  return 0;
}

Number cmdSetTextureScroll(Number u, Number v) {
  withScene([&](Rainbows3D& scene) {
    scene.texScrollU = asFloat(u);
    scene.texScrollV = asFloat(v);
  });
  return 0;
}

Number cmdSetTexture3D(Number spriteA, Number spriteB) {
  // Only the two sprite numbers are passed; the third parameter is left null.
  withScene([&](Rainbows3D& scene) { bindTextures(scene, toInt32(spriteA), toInt32(spriteB), nullptr); });
  return 0;
}

// Returns without touching the scene at all.
Number cmdSetTextureMode(Number) { return 0; }

Number cmdPushTransform() {
  withScene([](Rainbows3D& scene) { scene.pushTransform(); });
  return 0;
}

Number cmdPopTransform() {
  withScene([](Rainbows3D& scene) { scene.popTransform(); });
  return 0;
}

Number cmdTranslate(Number x, Number y, Number z) {
  withScene([&](Rainbows3D& scene) {
    // Translation, scale and rotation all share this level. Setting the translation clears the
    // level's rotation and matrix counts, so cmdRotate followed by cmdTranslate drops that
    // rotation.
    TransformLevel& level = scene.currentLevel();
    level.translation[0] = asFloat(x);
    level.translation[1] = asFloat(y);
    level.translation[2] = asFloat(z);
    level.matrixCount = level.rotationCount = 0;
  });
  return 0;
}

Number cmdScale(Number x, Number y, Number z) {
  withScene([&](Rainbows3D& scene) {
    TransformLevel& level = scene.currentLevel();
    level.scale[0] = asFloat(x);
    level.scale[1] = asFloat(y);
    level.scale[2] = asFloat(z);
    level.matrixCount = level.rotationCount = 0;
  });
  return 0;
}

Number cmdRotate(Number angle, Number x, Number y, Number z) {
  withScene([&](Rainbows3D& scene) {
    TransformLevel& level = scene.currentLevel();
    // Stops at kLevelEntries. rotationCount only grows when a slot is actually taken, so it never
    // passes kLevelEntries.
    if (level.rotationCount >= kLevelEntries) return;
    float* rotation = level.rotations[level.rotationCount++];
    rotation[0] = asFloat(angle);
    rotation[1] = asFloat(x);
    rotation[2] = asFloat(y);
    rotation[3] = asFloat(z);
  });
  return 0;
}

Number cmdMultMatrix(NumberArray& matrix) {
  withScene([&](Rainbows3D& scene) {
    // Only a flat 16-element array is accepted: a [4][4] array is two-dimensional and is ignored.
    // Elements are copied in storage order, index 0 to 15.
    if (matrix.dimensions() != 1 || matrix.extent(0) != 16) return;
    TransformLevel& level = scene.currentLevel();
    if (level.matrixCount >= kLevelEntries) return;
    float* target = level.matrices[level.matrixCount++];
    for (int32_t i = 0; i < 16; ++i) target[i] = asFloat(matrix.at(i));
  });
  return 0;
}

Number cmdDrawLine3D(Number x1, Number y1, Number z1, Number x2, Number y2, Number z2, Number width, Number colour) {
  withScene([&](Rainbows3D& scene) {
    const float from[3] = {asFloat(x1), asFloat(y1), asFloat(z1)};
    const float to[3] = {asFloat(x2), asFloat(y2), asFloat(z2)};
    drawLine3D(scene, from, to, asFloat(width), colourArgument(colour));
  });
  return 0;
}

Number cmdDrawPoint3D(Number x, Number y, Number z, Number size, Number colour) {
  withScene([&](Rainbows3D& scene) {
    const float at[3] = {asFloat(x), asFloat(y), asFloat(z)};
    drawPoint3D(scene, at, asFloat(size), colourArgument(colour));
  });
  return 0;
}

Number cmdDrawAxes(Number x, Number y, Number z) {
  withScene([&](Rainbows3D& scene) { drawAxes(scene, asFloat(x), asFloat(y), asFloat(z)); });
  return 0;
}

Number cmdDrawSprite3D(Number sprite, Number x, Number y, Number z, Number scale) {
  withScene([&](Rainbows3D& scene) {
    // Keeps the low 16 bits and sign-extends them, so 65535 becomes -1 and 65536 becomes 0.
    const int32_t number = static_cast<int16_t>(static_cast<uint16_t>(static_cast<uint32_t>(toInt32(sprite))));
    drawSprite3D(scene, number, asFloat(x), asFloat(y), asFloat(z), asFloat(scale));
  });
  return 0;
}

// Projection reads the rasterizer's matrices rather than the 3D state, but like every scene command
// it leaves its outputs alone while there is no 3D state.
Number cmdProject3D(Number x, Number y, Number z, Number& screenX, Number& screenY, Number& depth) {
  withScene([&](Rainbows3D&) {
    const float in[3] = {asFloat(x), asFloat(y), asFloat(z)};
    // out is read only after project3D returns true, so its uninitialized contents never reach the
    // outputs.
    double out[3];
    if (project3D(in, out)) {
      screenX = out[0];
      screenY = out[1];
      depth = out[2];
    }
  });
  return 0;
}

Number cmdUnproject3D(Number screenX, Number screenY, Number depth, Number& x, Number& y, Number& z) {
  withScene([&](Rainbows3D&) {
    // The screen values stay double here, unlike the other commands' arguments, which are narrowed
    // to float.
    const double in[3] = {screenX, screenY, depth};
    double out[3];
    if (unproject3D(in, out)) {
      x = out[0];
      y = out[1];
      z = out[2];
    }
  });
  return 0;
}

Number cmdDrawObject(Number slot, Number frameA, Number frameB, Number t, Number smooth) {
  withScene([&](Rainbows3D& scene) {
    // The frames are truncated through toInt32, t is narrowed to float, and any non-zero smooth
    // counts as true.
    drawSlot(scene, toInt32(slot), toInt32(frameA), toInt32(frameB), asFloat(t), smooth != 0);
  });
  return 0;
}

// The same frame twice with t 0 draws that frame with nothing blended in.
Number cmdDrawObjectFrame(Number slot, Number frame) { return cmdDrawObject(slot, frame, frame, 0, 0); }

Number cmdStartPolygon(Number sprite) {
  // Starting a polygon and adding vertices bypass withScene, so vertices can be collected before
  // the 3D state exists. Only cmdDrawPolygon needs the scene.
  texturedPolygon().start(toInt32(sprite));
  return 0;
}

Number cmdAddPolygonVertex(Number x, Number y, Number u, Number v, Number colour) {
  // The colour goes through toUInt32 rather than colourArgument. rendererAlphaFactor is read as
  // each vertex is added, not when the polygon is drawn.
  texturedPolygon().addVertex(toInt32(x), toInt32(y), asFloat(u), asFloat(v), toUInt32(colour), rendererAlphaFactor());
  return 0;
}

Number cmdDrawPolygon() {
  withScene([](Rainbows3D& scene) { texturedPolygon().draw(scene); });
  return 0;
}

Number cmdDrawText3D(const RuntimeString& text, Number x, Number y, Number z, Number size) {
  withScene(
      [&](Rainbows3D& scene) { drawText3D(scene, text.cStr(), asFloat(x), asFloat(y), asFloat(z), asFloat(size)); });
  return 0;
}
