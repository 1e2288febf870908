// Commands of the 3D scene: projection and camera, render state, lights, the transform stack,
// auxiliary drawing, projection of points, object drawing, textured polygons and 3D text.
//
// Colours are 0x00BBGGRR numbers; negative colours wrap (-1 is 0xFFFFFFFF) except for polygon
// vertices, where they give 0. Every command does nothing before the 3D state exists.
#pragma once

#include "runtime/Number.h"
#include "runtime/RuntimeArray.h"
#include "runtime/RuntimeString.h"

// Begins a scene: clears the depth buffer, sets a perspective of fov degrees between the near and far
// planes and the defaults (camera up (0, 1, 0), culling off, no lights, one transform level); 0.
// On failure: does not fail; always 0.
Number cmdBeginScene3D(Number nearPlane, Number farPlane, Number fov);
// Ends the scene: the viewport is the whole screen again; 0.
// On failure: does not fail; always 0.
Number cmdEndScene3D();
// Clears the depth buffer only, so what follows draws over everything before it; 0.
// On failure: does not fail; always 0.
Number cmdClearDepth();
// Places the camera at the eye point looking at the target, with the up vector of cmdSetCameraUp; 0.
// On failure: does not fail; always 0.
Number cmdSetCamera(Number eyeX, Number eyeY, Number eyeZ, Number targetX, Number targetY, Number targetZ);
// The up vector the next cmdSetCamera uses; 0.
// On failure: does not fail; always 0.
Number cmdSetCameraUp(Number x, Number y, Number z);
// Face culling: 0 off, above 0 culls one winding, below 0 the other; 0.
// On failure: does not fail; always 0.
Number cmdSetCulling(Number mode);
// Fog of the colour, exponential (density) or linear (start, end; both 0: the near and far planes);
// colour -1 switches fog off. This platform's rasterizer accepts it and does not fog; 0.
// On failure: does not fail; always 0.
Number cmdSetFog(Number colour, Number exponential, Number startOrDensity, Number end);
// Light index mod 8: colour, position (x, y, z), direction (dx, dy, dz) and cone cutoff in degrees
// (180: a point light); cutoff 0 switches the light off. A negative index sets the effect light of
// built objects instead (cutoff not 0: on); 0.
// On failure: does not fail; always 0.
Number cmdSetLight(Number index, Number colour, Number x, Number y, Number z, Number dx, Number dy, Number dz,
                   Number cutoff);
// Light index as a point light at the camera: cmdSetLight with position and direction 0, cutoff 180.
// On failure: does not fail; always 0.
Number cmdSetHeadlight(Number index, Number colour);
// Chooses the lighting effect variant of built objects (value mod 3); 0.
// On failure: does not fail; always 0.
Number cmdSetEffectVariant(Number value);
// Whether objects are drawn with their normals even when no light is on (non-zero) or not; read at
// each draw and cleared by cmdBeginScene3D; 0.
// On failure: does not fail; always 0.
Number cmdSetWantNormals(Number flag);
// Scrolls the texture coordinates of what is drawn next by (u, v); 0.
// On failure: does not fail; always 0.
Number cmdSetTextureScroll(Number u, Number v);
// Makes sprite A the current texture and sprite B the second of the pair (-1: none); 0.
// On failure: an empty sprite slot draws untextured; always 0.
Number cmdSetTexture3D(Number spriteA, Number spriteB);
// Accepted and ignored.
// On failure: does not fail; no effect.
Number cmdSetTextureMode(Number value);

// Opens a fresh transform level above the current one; 0.
// On failure: does not fail; always 0.
Number cmdPushTransform();
// Closes the current transform level; nothing at level 0; 0.
// On failure: nothing at level 0; always 0.
Number cmdPopTransform();
// Sets the current level's translation (its rotations and matrices are dropped); 0.
// On failure: does not fail; always 0.
Number cmdTranslate(Number x, Number y, Number z);
// Sets the current level's scale (its rotations and matrices are dropped); 0.
// On failure: does not fail; always 0.
Number cmdScale(Number x, Number y, Number z);
// Adds a rotation by angle degrees about the axis (x, y, z) to the current level (at most 16,
// further ones are ignored); 0.
// On failure: rotations beyond 16 on a level are ignored; always 0.
Number cmdRotate(Number angle, Number x, Number y, Number z);
// Appends the 16 values of a one-dimensional 16-element array as a matrix of the current level.
// On failure: an array that is not one-dimensional with 16 elements, or a level that has 16 matrices, is ignored.
Number cmdMultMatrix(NumberArray& matrix);

// Draws a line of the given width and colour between two points of the scene; 0.
// On failure: nothing is drawn behind the camera or outside the viewport; always 0.
Number cmdDrawLine3D(Number x1, Number y1, Number z1, Number x2, Number y2, Number z2, Number width, Number colour);
// Draws a point of the given size and colour; 0.
// On failure: nothing is drawn behind the camera or outside the viewport; always 0.
Number cmdDrawPoint3D(Number x, Number y, Number z, Number size, Number colour);
// Draws the three axes (x red, y green, z blue), 20 units long, at the point; 0.
// On failure: nothing is drawn behind the camera or outside the viewport; always 0.
Number cmdDrawAxes(Number x, Number y, Number z);
// Draws a sprite slot as a camera-facing picture standing on the point, scaled; 0.
// On failure: nothing is drawn for an empty slot or behind the camera; always 0.
Number cmdDrawSprite3D(Number sprite, Number x, Number y, Number z, Number scale);
// World point to screen position (from the top) and depth; outputs unchanged when w is 0.
// On failure: the outputs are left unchanged when the point cannot be projected (w is 0).
Number cmdProject3D(Number x, Number y, Number z, Number& screenX, Number& screenY, Number& depth);
// Screen position (from the top) and depth to a world point; outputs unchanged when singular.
// On failure: the outputs are left unchanged when the projection cannot be inverted.
Number cmdUnproject3D(Number screenX, Number screenY, Number depth, Number& x, Number& y, Number& z);

// Draws a slot blended between frames a and b by t (smooth: t selects a point between them).
// On failure: nothing is drawn for an empty slot or a frame it does not have.
Number cmdDrawObject(Number slot, Number frameA, Number frameB, Number t, Number smooth);
// Draws one frame of an object slot: cmdDrawObject(slot, frame, frame, 0, 0).
// On failure: nothing is drawn for an empty slot or a frame it does not have.
Number cmdDrawObjectFrame(Number slot, Number frame);

// Starts a textured polygon from a sprite slot: the vertex list is emptied; 0.
// On failure: does not fail; always 0.
Number cmdStartPolygon(Number sprite);
// Adds a vertex at screen position (x, y) with texture coordinates (u, v) and a colour; 0.
// On failure: does not fail; always 0.
Number cmdAddPolygonVertex(Number x, Number y, Number u, Number v, Number colour);
// Draws the vertex list as a triangle fan; the list stays, so it can be drawn again; 0.
// On failure: nothing is drawn for fewer than three vertices or an empty sprite slot; always 0.
Number cmdDrawPolygon();

// Draws the text with the current font at the scene point (x, y, z), size units high; size 0 draws it
// flat on the screen at the projected point instead; 0. In the scene the letters are cut from the
// font's picture sheet loaded as sprite 65520 + font (cmdLoadSprite); without that sheet only text of
// size 0 shows.
// On failure: nothing is drawn behind the camera or outside the viewport; always 0.
Number cmdDrawText3D(const RuntimeString& text, Number x, Number y, Number z, Number size);
