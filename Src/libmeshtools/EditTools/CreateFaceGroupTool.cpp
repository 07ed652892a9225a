#include "EditTools/CreateFaceGroupTool.h"

#include "mesh/core/IMesh.h"

namespace fc {

CreateFaceGroupTool::CreateFaceGroupTool() : m_nGroupID(xgm::IMesh::InvalidID) {}

int CreateFaceGroupTool::GetType() const { return 50; }

bool CreateFaceGroupTool::IsInteractive() const { return false; }

}  // namespace fc
