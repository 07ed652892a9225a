# Algorithms over the mesh: MeshUtils, graph distances, block jobs, grids and
# fields, generators, topology edits and welding, minimum distances, sampling,
# the exponential map, Delaunay triangulation, the remesher and the reducer, and
# the debug checks.
list(APPEND XGM_SOURCES
  mesh_processing/BoundaryLoopSplit.cpp
  mesh_processing/CrackWelder.cpp
  mesh_processing/Delaunay2.cpp
  mesh_processing/DelaunayProjector.cpp
  mesh_processing/EdgeWelder.cpp
  mesh_processing/FaceGroupUtils.cpp
  mesh_processing/HoleFiller.cpp
  mesh_processing/HoleFillerGenerators.cpp
  mesh_processing/HolePatchMesh.cpp
  mesh_processing/HolePatchRemesher.cpp
  mesh_processing/GraphDistanceSolver.cpp
  mesh_processing/ImplicitFunction.cpp
  mesh_processing/MeshDebug.cpp
  mesh_processing/MeshEdits.cpp
  mesh_processing/MeshExpMap.cpp
  mesh_processing/MeshGenerators.cpp
  mesh_processing/MeshPointSampler.cpp
  mesh_processing/MeshReducer.cpp
  mesh_processing/MeshToSolid.cpp
  mesh_processing/LaplacianSmoother.cpp
  mesh_processing/DeformerAnchors.cpp
  mesh_processing/LaplacianCurveDeformer.cpp
  mesh_processing/LaplacianDeformer.cpp
  mesh_processing/RotInvCoordDeformer.cpp
  mesh_processing/ARAPDeformer.cpp
  mesh_processing/SparseBandGrid.cpp
  mesh_processing/ThinPlateDeformer.cpp
  mesh_processing/ThinPlateRegionSmoother.cpp
  mesh_processing/MeshProjection.cpp
  mesh_processing/MeshRasterizer.cpp
  mesh_processing/NearestTriangleCandidates.cpp
  mesh_processing/MeshRefinement.cpp
  mesh_processing/MeshRefinementCollapse.cpp
  mesh_processing/MeshRefinementFlip.cpp
  mesh_processing/MeshRefinementSmooth.cpp
  mesh_processing/MeshRefinementSplit.cpp
  mesh_processing/MeshRefinementTipCollapse.cpp
  mesh_processing/MaterialUtils.cpp
  mesh_processing/MeshSurfaceFunction.cpp
  mesh_processing/ParallelUtils.cpp
  mesh_processing/MeshAttractor.cpp
  mesh_processing/BorderEdgeCurveSet.cpp
  mesh_processing/MeshBoundaryMerge.cpp
  mesh_processing/MeshBoundaryMergeFix.cpp
  mesh_processing/AttachBoundarySpanTracker.cpp
  mesh_processing/MeshBoundaryAttach.cpp
  mesh_processing/ICPAlignment.cpp
  mesh_processing/LoopStitcher.cpp
  mesh_processing/MeshUtilsBoundaryLoops.cpp
  mesh_processing/MeshUtilsCleanup.cpp
  mesh_processing/MeshUtilsComponents.cpp
  mesh_processing/MeshUtilsCopies.cpp
  mesh_processing/MeshUtilsDisplacement.cpp
  mesh_processing/MeshUtilsEdits.cpp
  mesh_processing/MeshUtilsMeasures.cpp
  mesh_processing/MeshUtilsMerge.cpp
  mesh_processing/MeshUtilsNormals.cpp
  mesh_processing/MeshUtilsPalette.cpp
  mesh_processing/MeshUtilsROI.cpp
  mesh_processing/MeshUtilsRegionRings.cpp
  mesh_processing/MeshUtilsRegionSplit.cpp
  mesh_processing/MeshUtilsSubMesh.cpp
  mesh_processing/MeshUtilsWeights.cpp
  mesh_processing/MinDistances.cpp
  mesh_processing/ParallelJobs.cpp
  mesh_processing/ParticleGrid.cpp
  mesh_processing/PolygonWeights.cpp
  mesh_processing/RefinementConstraint.cpp
  mesh_processing/RefinementConstraintBuilders.cpp
  mesh_processing/SupportStruts.cpp
  mesh_processing/SimpleHoleFiller.cpp
  mesh_processing/TriangleDisplacementGrid.cpp
  mesh_processing/UVLayerMeshUtils.cpp
  mesh_processing/VertexUVSource.cpp
  mesh_processing/VEMesh.cpp
  mesh_processing/VoxelGrid.cpp
  mesh_processing/VoxelGridSmoothing.cpp
)

# Mesh paste: the masked view of a mesh, the UV join mesher and the pairwise distance cache.
list(APPEND XGM_SOURCES
  mesh_processing/DistanceCache.cpp
  mesh_processing/NeighbourCache.cpp
  mesh_processing/MeshGeoNbrSource.cpp
  mesh_processing/COILSDeformer.cpp
  mesh_processing/COILSDeformerDetail.cpp
  mesh_processing/COILSDeformerTwist.cpp
  mesh_processing/UVJoinMesher.cpp
  mesh_processing/UVSetUVSource.cpp
  mesh_processing/VFMeshMask.cpp
)

# Slicing: one plane that keeps the negative side of a mesh, and a stack of
# horizontal planes grouped into components.
list(APPEND XGM_SOURCES
  mesh_processing/MeshPlaneSlicer.cpp
  mesh_processing/MeshStepSlicer.cpp
)
