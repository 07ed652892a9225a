# Processing foundations: the voxel grid and its smoothing, implicit
# functions, the particle grid and refinement constraints.
list(APPEND XGM_SOURCES
  mesh_processing/ImplicitFunction.cpp
  mesh_processing/ParticleGrid.cpp
  mesh_processing/RefinementConstraint.cpp
  mesh_processing/VoxelGrid.cpp
  mesh_processing/VoxelGridSmoothing.cpp
)
# Headers: mesh_processing/ImplicitFunction.h, ParticleGrid.h,
# RefinementConstraint.h, VoxelGrid.h, VoxelGridSmoothing.h
