# Mesh file reading: the I/O base, surface building from parsed files, the STL
# reader with its mesh building and clean-up. Test files go to a scratch
# folder under the system's temporary folder.
fennic_add_gtest(xgm_meshio_tests LIBS xgm SOURCES
  MeshIOTest.cpp
  ParsedMeshTest.cpp
  STLReaderTest.cpp
  STLMeshBuilderTest.cpp
  STLCleanupTest.cpp
)
