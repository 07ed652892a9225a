# Drawing: immediate-mode primitives and debug-geometry drawing, the brush
# displacement overlay with the octree's displacement mode, the render-buffer
# interfaces, the octree face decomposition and the two mesh renderers.
# All GL calls go through platform/GLApi.h.
list(APPEND XGM_SOURCES
  geometry/GLDraw.cpp
  mesh/MeshDisplacement.cpp
  mesh_processing/MeshUtilsDisplacement.cpp
  spatial/IMeshOctreeDisplacement.cpp
)
list(APPEND XGM_SOURCES
  base/Timestamp.cpp
  render/InternalVertex3Buffer.cpp
  render/InternalBufferAppender.cpp
  render/OctreeFaceDecompositionTraversals.cpp
  render/OctreeFaceDecomposition.cpp
)
list(APPEND XGM_SOURCES
  render/MeshOverlayDraw.cpp
  render/VFMeshRenderer.cpp
)
list(APPEND XGM_SOURCES
  render/OctreeRenderingTraversals.cpp
  render/OctreeMeshRenderer.cpp
)
# Headers: geometry/GLDraw.h, mesh/MeshDisplacement.h, mesh_processing/MeshUtilsDisplacement.h,
# render/RenderBuffers.h, render/InternalVertex3Buffer.h, render/InternalBufferAppender.h,
# render/OctreeFaceDecomposition.h (+Traversals), render/VFMeshRenderer.h,
# render/OctreeMeshRenderer.h, render/OctreeRenderingTraversals.h, render/MeshOverlayDraw.h (internal),
# base/Timestamp.h
