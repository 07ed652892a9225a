# UV parameterisation: the exponential map laid along a curve on the surface and
# the builder of a cut mesh's UV layer.
list(APPEND XGM_SOURCES
  parameterization/MeshCurveExpMap.cpp
  parameterization/PatchTopologyBuilder.cpp
  parameterization/UVLayerMeshBuilder.cpp
)
