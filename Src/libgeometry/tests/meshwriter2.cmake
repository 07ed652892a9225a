# Mesh file writers of the export-only formats (COLLADA, AMF, VRML, TetGen).
# Files go to a scratch folder under the system's temporary folder; the XML
# formats are parsed back with pugixml.
fennic_add_gtest(xgm_meshwriter2_tests LIBS xgm pugixml::pugixml SOURCES
  MeshWriterExportFormatsTest.cpp
)
