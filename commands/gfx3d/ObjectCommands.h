// Commands on object slots: loading and saving models, reading their triangles, building objects
// vertex by vertex, and the collision queries.
#pragma once

#include <cstdint>

#include "runtime/Number.h"
#include "runtime/RuntimeArray.h"
#include "runtime/RuntimeString.h"

// Loads a model or world file into a slot: 1 when the slot holds a model afterwards, else 0.
Number cmdLoadObject(const RuntimeString& name, Number slot);
// Saves the slot's first mesh in the binary model form; always 1.
Number cmdSaveObject(const RuntimeString& name, Number slot);
// Number of triangle-list entries of frame 0 over the slot's meshes (three per triangle).
Number cmdCountObjectVertices(Number slot);
// Dimensions array to [3][9] and fills it with the triangle at entry index of frame `frame`:
// per row position x y z, texture u v, packed colour, normal x y z.
Number cmdGetObjectTriangle(Number slot, Number frame, Number index, NumberArray& array);

// Object building.
Number cmdStartObject(Number slot);
Number cmdAddVertex(Number x, Number y, Number z, Number u, Number v, Number colour);
Number cmdNewStrip();
Number cmdEndObject();

// Collision queries against a slot placed by the transform stack.
Number cmdCollideSphere(Number slot, Number frame, Number x, Number y, Number z, Number radius);
Number cmdCollideBox(Number slot, Number frame, Number x, Number y, Number z, Number width, Number height);
Number cmdCollideRay(Number slot, Number frame, Number ox, Number oy, Number oz, Number dx, Number dy, Number dz);

// A colour argument as the 3D commands take it: negative numbers wrap (-1 is 0xFFFFFFFF), larger
// ones saturate.
uint32_t colourArgument(Number colour);
