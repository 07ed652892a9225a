# UV parameterisation: the exponential map laid along a curve on the surface,
# the builder of a cut mesh's UV layer and the planar (conformal and
# as-rigid-as-possible) flattening of disc-like patches.
list(APPEND XGM_SOURCES
  parameterization/MeshCurveExpMap.cpp
  parameterization/PatchTopologyBuilder.cpp
  parameterization/PlanarParameterization.cpp
  parameterization/UVLayerMeshBuilder.cpp
)
