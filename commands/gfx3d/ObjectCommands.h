// Commands on object slots: loading and saving models, reading their triangles, building objects
// vertex by vertex, and the collision queries.
#pragma once

#include <cstdint>

#include "runtime/Number.h"
#include "runtime/RuntimeArray.h"
#include "runtime/RuntimeString.h"

// Loads a model or world file into a slot: 1 when the slot holds a model afterwards, else 0.
// On failure: 0; the slot holds no model.
Number cmdLoadObject(const RuntimeString& name, Number slot);
// Saves the slot's first mesh in the binary model form; always 1.
// On failure: still 1, also when nothing could be written.
Number cmdSaveObject(const RuntimeString& name, Number slot);
// Number of triangle-list entries of frame 0 over the slot's meshes (three per triangle).
// On failure: 0 for a slot without meshes or frames.
Number cmdCountObjectVertices(Number slot);
// Dimensions array to [3][9] and fills it with the triangle at entry index of frame `frame`:
// per row position x y z, texture u v, packed colour, normal x y z.
// On failure: the array stays all 0 for a slot, frame or index without a triangle.
Number cmdGetObjectTriangle(Number slot, Number frame, Number index, NumberArray& array);

// Object building.
// On failure: cmdAddVertex, cmdNewStrip and cmdEndObject do nothing when no object is being built.
Number cmdStartObject(Number slot);
Number cmdAddVertex(Number x, Number y, Number z, Number u, Number v, Number colour);
Number cmdNewStrip();
Number cmdEndObject();

// Collision queries against a slot placed by the transform stack.
// On failure: 0 when nothing is hit or the slot is empty (cmdCollideRay: 0 when the ray meets nothing).
Number cmdCollideSphere(Number slot, Number frame, Number x, Number y, Number z, Number radius);
Number cmdCollideBox(Number slot, Number frame, Number x, Number y, Number z, Number width, Number height);
Number cmdCollideRay(Number slot, Number frame, Number ox, Number oy, Number oz, Number dx, Number dy, Number dz);

// A colour argument as the 3D commands take it: negative numbers wrap (-1 is 0xFFFFFFFF), larger
// ones saturate.
uint32_t colourArgument(Number colour);
