// The in-memory model: packed key-frame records, drawable vertices, frames and meshes, and the
// operations between them (encoding full-precision frames into packed records, building triangle
// lists, bounding spheres, clearing).
//
// Loading and saving files is ModelFile/TextModel/WorldFile; drawing is ObjectDrawing. Every
// operation here accepts any mesh it can be handed, also one whose indices point outside its
// tables (out-of-range palette entries read as white, texture coordinates as 0), so a mesh can
// never lead to an out-of-bounds access whatever its origin.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

// Palette values with a meaning of their own. A record whose value is one of the three markers
// starts a new primitive; kPlainWhite is drawn white but is a vertex.
inline constexpr uint32_t kMarkerTriangles = 0xFFFFFFFFu;
inline constexpr uint32_t kMarkerStrip = 0xFFFFFFFEu;
inline constexpr uint32_t kMarkerFan = 0xFFFFFFFDu;
inline constexpr uint32_t kPlainWhite = 0xFFFFFFFCu;

// True for the three marker values.
constexpr bool isMarkerValue(uint32_t value) { return value > 0xFFFFFFFCu; }
// True for the values drawn white without a colour of their own (markers and kPlainWhite).
constexpr bool isWhiteValue(uint32_t value) { return value >= kPlainWhite; }

// One record of a frame: quantised position, normal-table indices and palette index.
struct PackedVertex {
  uint8_t x = 0, y = 0, z = 0;
  uint8_t normalIndex = 0;
  uint8_t auxNormal0 = 0, auxNormal1 = 0;
  uint8_t colourIndex = 0;
};

// The drawable vertex; its layout is read directly by the rasterizer's vertex arrays (stride 88).
struct RenderVertex {
  float position[3] = {0, 0, 0};
  float normal[3] = {0, 0, 0};
  float texCoord[2] = {0, 0};
  float reserved[3] = {0, 0, 0};
  float aux0[3] = {0, 0, 0};
  float aux1[3] = {0, 0, 0};
  int32_t packedColour = 0;
  uint8_t colourIndex = 0;
  float red = 0, green = 0, blue = 0;
};
static_assert(sizeof(RenderVertex) == 88, "vertex arrays read RenderVertex with a stride of 88");
static_assert(offsetof(RenderVertex, normal) == 12 && offsetof(RenderVertex, texCoord) == 24 &&
                  offsetof(RenderVertex, red) == 76,
              "vertex array offsets");

// One key frame: the packed records, and the triangle list built from them.
struct MeshFrame {
  std::vector<RenderVertex> expanded;   // full vertices between text loading / building and encoding
  std::vector<RenderVertex> triangles;  // three entries per triangle
  std::vector<PackedVertex> packed;
  float offset[3] = {0, 0, 0};
  float scale[3] = {1, 1, 1};
  float radius = 0;
  float centre[3] = {0, 0, 0};
};

// A model: key frames of one vertex stream with shared palette and texture coordinates.
class MeshObject {
 public:
  virtual ~MeshObject() = default;
  // Makes the mesh drawable after its records changed; nothing in this class.
  virtual void prepare() {}

  std::vector<MeshFrame> frames;
  std::vector<RenderVertex> workVertices;  // the vertices of the frame being drawn
  std::vector<float> texU, texV;           // one per record of the stream
  std::vector<uint32_t> palette;
  bool normalsReady = false;
};

// The mesh kind the object slots hold: prepare builds the triangle lists.
class MeshObjectX : public MeshObject {
 public:
  ~MeshObjectX() override;
  void prepare() override;

  uint32_t vertexBuffers[2] = {0, 0};  // only where the vertex-buffer extension is used; unused here
  bool hasColours = false;
  uint32_t textureName = 0;            // a texture owned by the mesh, 0 when none
  int32_t textureA = 0, textureB = 0;  // indices into the slot's texture list (world files)
};

// The palette value of a colour index; an index beyond the palette reads as kPlainWhite.
uint32_t paletteValue(const MeshObject& mesh, uint8_t colourIndex);

// Colour fields of a vertex from a palette value (components of 0x00BBGGRR divided by 255, and
// the packed form; white and the value itself for markers and kPlainWhite).
void setVertexColour(RenderVertex& vertex, uint32_t value);

// The full vertex of record `position` of a frame (position, normal, aux normals, texture
// coordinate with v negated, colour).
RenderVertex decodeRecord(const MeshObject& mesh, const MeshFrame& frame, size_t position);

// Encodes every frame's expanded vertices into packed records with offset and scale, rebuilding
// the palette and the texture coordinates; empties the expanded lists and clears normalsReady.
// False when more than 256 distinct palette values occur (indices beyond 255 wrap then).
bool compressFrames(MeshObject& mesh);

// Builds every frame's triangle list from its packed records and copies frame 0's into the work
// vertices.
void buildTriangles(MeshObjectX& mesh);

// The number of triangle-list entries buildTriangles makes of a frame (three per triangle), found
// by walking its records without building anything.
uint64_t triangleEntryCount(const MeshObject& mesh, const MeshFrame& frame);

// Bytes a mesh takes with frameCount frames of recordCount records, triangleEntries triangle-list
// entries over all frames, workEntries work vertices (frame 0's entries) and texCoordCount texture
// coordinates: frame records, packed records, triangle lists, work vertices and the two coordinate
// lists. A model file may hold far more coordinates than records, and they are all kept, so they
// are counted on their own. Saturates instead of overflowing.
uint64_t meshBytes(uint64_t frameCount, uint64_t recordCount, uint64_t triangleEntries, uint64_t workEntries,
                   uint64_t texCoordCount);

// The bounding sphere (mean centre, largest distance) of every frame's triangle list.
void computeBounds(MeshObject& mesh);

// Empties every list of the mesh; with release also frees their storage and the mesh's own
// GL objects.
void clearMesh(MeshObject& mesh, bool release);
