# Sparse linear solvers: the factor-once, solve-many Cholesky solver of
# symmetric positive definite systems (CHOLMOD from SuiteSparse behind it; its
# headers stay in the .cpp file). Eigen's matrix types are the interface.
list(APPEND XGM_SOURCES
  solvers/TaucsSymmetricSolver.cpp
)
find_package(Eigen3 3.3 REQUIRED NO_MODULE)
find_path(XGM_CHOLMOD_INCLUDE_DIR cholmod.h PATH_SUFFIXES suitesparse REQUIRED)
find_library(XGM_CHOLMOD_LIBRARY cholmod REQUIRED)
list(APPEND XGM_PUBLIC_LIBS Eigen3::Eigen)
list(APPEND XGM_PRIVATE_LIBS ${XGM_CHOLMOD_LIBRARY})
set_source_files_properties(solvers/TaucsSymmetricSolver.cpp PROPERTIES
  INCLUDE_DIRECTORIES "${XGM_CHOLMOD_INCLUDE_DIR}")
