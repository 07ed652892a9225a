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
#include "mesh_processing/MeshUtilsROI.h"
#include "mesh_processing/MeshUtilsRegionRings.h"
#include "mesh_processing/MeshUtilsRegionSplit.h"
#include "mesh_processing/MeshUtilsCleanup.h"
#include "mesh_processing/MeshUtilsMerge.h"
#include "mesh_processing/MeshUtilsDisplacement.h"
#include "mesh_processing/MeshUtilsNormals.h"
#include "mesh_processing/MeshUtilsMeasures.h"
#include "mesh_processing/MeshUtilsWeights.h"
#include "mesh_processing/MeshUtilsEdits.h"
