// Commands of the 3D scene: projection and camera, render state, lights, the transform stack,
// auxiliary drawing, projection of points, object drawing, textured polygons and 3D text.
//
// Colours are 0x00BBGGRR numbers; negative colours wrap (-1 is 0xFFFFFFFF) except for polygon
// vertices, where they give 0. Every command does nothing before the 3D state exists.
#pragma once

#include "runtime/Number.h"
#include "runtime/RuntimeArray.h"
#include "runtime/RuntimeString.h"

Number cmdBeginScene3D(Number nearPlane, Number farPlane, Number fov);
Number cmdEndScene3D();
Number cmdClearDepth();
Number cmdSetCamera(Number eyeX, Number eyeY, Number eyeZ, Number targetX, Number targetY, Number targetZ);
Number cmdSetCameraUp(Number x, Number y, Number z);
Number cmdSetCulling(Number mode);
Number cmdSetFog(Number colour, Number exponential, Number startOrDensity, Number end);
Number cmdSetLight(Number index, Number colour, Number x, Number y, Number z, Number dx, Number dy, Number dz,
                   Number cutoff);
Number cmdSetHeadlight(Number index, Number colour);
Number cmdSetEffectVariant(Number value);
Number cmdSetWantNormals(Number flag);
Number cmdSetTextureScroll(Number u, Number v);
Number cmdSetTexture3D(Number spriteA, Number spriteB);
// Accepted and ignored.
Number cmdSetTextureMode(Number value);

Number cmdPushTransform();
Number cmdPopTransform();
Number cmdTranslate(Number x, Number y, Number z);
Number cmdScale(Number x, Number y, Number z);
Number cmdRotate(Number angle, Number x, Number y, Number z);
// Appends the 16 values of a one-dimensional 16-element array as a matrix of the current level.
Number cmdMultMatrix(NumberArray& matrix);

Number cmdDrawLine3D(Number x1, Number y1, Number z1, Number x2, Number y2, Number z2, Number width, Number colour);
Number cmdDrawPoint3D(Number x, Number y, Number z, Number size, Number colour);
Number cmdDrawAxes(Number x, Number y, Number z);
Number cmdDrawSprite3D(Number sprite, Number x, Number y, Number z, Number scale);
// World point to screen position (from the top) and depth; outputs unchanged when w is 0.
Number cmdProject3D(Number x, Number y, Number z, Number& screenX, Number& screenY, Number& depth);
// Screen position (from the top) and depth to a world point; outputs unchanged when singular.
Number cmdUnproject3D(Number screenX, Number screenY, Number depth, Number& x, Number& y, Number& z);

// Draws a slot blended between frames a and b by t (smooth: t selects a point between them).
Number cmdDrawObject(Number slot, Number frameA, Number frameB, Number t, Number smooth);
Number cmdDrawObjectFrame(Number slot, Number frame);

Number cmdStartPolygon(Number sprite);
Number cmdAddPolygonVertex(Number x, Number y, Number u, Number v, Number colour);
Number cmdDrawPolygon();

Number cmdDrawText3D(const RuntimeString& text, Number x, Number y, Number z, Number size);
