# Mesh index utilities and flood fills, the id-set mesh selection with the
# boundary loop list, length units, packed mesh arrays, and the face-group
# colour palette with the mass-property subexpressions.
list(APPEND XGM_SOURCES
  mesh/MeshIndexUtil.cpp
  mesh/MeshSelection.cpp
  mesh/LengthUnits.cpp
  mesh/PackedMeshArrays.cpp
  mesh_processing/MeshUtilsPalette.cpp
)
# Headers: mesh/MeshIndexUtil.h, mesh/MeshSelection.h, mesh/LengthUnits.h,
# mesh/PackedMeshArrays.h, mesh_processing/MeshUtilsPalette.h (through MeshUtils.h)
