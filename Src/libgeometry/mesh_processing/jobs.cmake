# Parallel block jobs: the job and manager interfaces and the calling-thread manager.
list(APPEND XGM_SOURCES
  mesh_processing/ParallelJobs.cpp
)
# Headers: mesh_processing/ParallelJobs.h
