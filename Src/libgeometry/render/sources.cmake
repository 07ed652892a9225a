# Drawing meshes: the whole-mesh and octree renderers, their shared overlay
# drawing and the debug highlight. All GL calls go through platform/GLApi.h.
list(APPEND XGM_SOURCES
  render/MeshDebugDraw.cpp
  render/MeshOverlayDraw.cpp
  render/OctreeMeshRenderer.cpp
  render/OctreeRenderingTraversals.cpp
  render/VFMeshRenderer.cpp
)
