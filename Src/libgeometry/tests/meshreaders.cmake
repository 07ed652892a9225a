# Reading OBJ (with MTL), PLY, OFF and AMF files. Test files go to a scratch
# folder under the system's temporary folder.
fennic_add_gtest(xgm_meshreaders_tests LIBS xgm SOURCES
  OBJReaderTest.cpp
  PLYReaderTest.cpp
  OFFAMFReaderTest.cpp
)
