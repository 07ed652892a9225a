#pragma once
// MeshUtils: free functions over xgm::VFTriangleMesh. Functions that produce
// lists append to the caller's vectors and never clear them first. Searches
// that mark elements borrow triangle (or vertex) flag bit 8 for the length of
// the call, so a caller must not hold that bit across them.

#include "mesh_processing/MeshUtilsBoundaryLoops.h"
#include "mesh_processing/MeshUtilsComponents.h"
#include "mesh_processing/MeshUtilsCopies.h"
#include "mesh_processing/MeshUtilsSubMesh.h"
#include "mesh_processing/MeshUtilsPalette.h"
