# Mesh files: the format table and reader base, surface building from parsed
# files, the STL, OBJ/MTL, PLY, OFF and AMF readers, the mending of read
# surfaces, and the writers.
list(APPEND XGM_SOURCES
  mesh/io/EdgeWingPairing.cpp
  mesh/io/MeshFileReader.cpp
  mesh/io/MeshFileReaderAMF.cpp
  mesh/io/MeshFileReaderOBJ.cpp
  mesh/io/MeshFileReaderOFF.cpp
  mesh/io/MeshFileReaderPLY.cpp
  mesh/io/MeshFileReaderSTL.cpp
  mesh/io/MeshFileWriter.cpp
  mesh/io/MeshFileWriterAMF.cpp
  mesh/io/MeshFileWriterCOLLADA.cpp
  mesh/io/MeshFileWriterOBJ.cpp
  mesh/io/MeshFileWriterPLY.cpp
  mesh/io/MeshFileWriterSTL.cpp
  mesh/io/MeshFileWriterTetGen.cpp
  mesh/io/MeshFileWriterVRML.cpp
  mesh/io/MeshIO.cpp
  mesh/io/ParsedMesh.cpp
  mesh/io/STLCleanup.cpp
  mesh/io/STLMeshBuilder.cpp
  mesh/io/STLMeshWelder.cpp
  mesh/io/STLWeldedSoup.cpp
  mesh/io/TwinTriangleRepair.cpp
)
