// Building a one-frame model vertex by vertex into an object slot, and the normal generation that
// built objects (and the effect light) use.
#pragma once

#include <cstdint>

class Rainbows3D;
class MeshObject;

// Empties slot `slot`, gives it one mesh with one empty frame, makes it the building slot and adds
// a strip marker. A slot number outside the table is ignored (nothing is being built then).
void startObject(Rainbows3D& state, int32_t slot);

// Appends a vertex (or, for a colour above 0xFFFFFFFB, a primitive marker) to the object being
// built; nothing when none is.
void addVertex(Rainbows3D& state, float x, float y, float z, float u, float v, uint32_t colour);

// Appends a strip marker to the object being built.
void newStrip(Rainbows3D& state);

// Encodes the object being built, generates its normals by the state's effect variant, builds its
// triangles and bounds; afterwards nothing is being built.
void endObject(Rainbows3D& state);

// Replaces every record's normal index of the mesh's frames by the normalised sum of the faces
// around it (by record, or with merge by quantised position), then rebuilds the triangles. Runs
// only when the mesh has a record and its normals are not ready, and marks them ready.
void generateNormals(MeshObject& mesh, bool merge);
