#include "qtui/fcUserData.h"

namespace fc {

fcUserData* fcUserData::GetInstance()
{
    // Never destroyed: the record is used until the process ends.
    static fcUserData* s_pRecord = new fcUserData;
    return s_pRecord;
}

void fcUserData::Reset()
{
    m_sUserId.clear();
    m_sEmail.clear();
    m_sDisplayName.clear();
    m_nAssetCount = 0;
    m_nFavouritesCount = 0;
    m_nFollowingCount = 0;
    m_bPremium = false;
}

}  // namespace fc
