#include "foundation/commands/CmUserInfoOp.h"

#include "foundation/users/CgUserMgr.h"

#include <algorithm>
#include <cstring>

using NzFoundation::CzByteStream;
using NzFoundation::CzReadCursor;

void CmUserInfoOp::reset()
{
    // Field by field: assigning a fresh object would build and copy the
    // 800 bytes of item arrays and give up the texts' storage.
    NzMessaging::CzCommand::reset();
    // Item entries come with their count and group bit: the reader and every
    // sender set one of them when they fill entries. Most replies carry no
    // items, so their 800 bytes are neither read nor written here.
    if (m_itemCount != 0 || (m_mask & Items))
        std::memset(m_items, 0, sizeof m_items);
    m_userId = m_mask = m_word = m_group2 = m_picture = 0;
    m_nikeName.clear();
    m_sex = 'M';
    m_level = m_empiricalValue = m_modelId = m_clothesId = 0;
    m_goldCredit = m_wealth2 = 0;
    m_verifyFlag = m_group16 = 0;
    m_itemCount = 0;
    m_itemTexts.clear();
}

void CmUserInfoOp::writeFields(CzByteStream& s) const
{
    s.writeVarint(m_userId).writeU32(m_mask).writeU32(m_word);
    if (m_mask & Group2)
        s.writeVarint(m_group2);
    if (m_mask & Base) {
        s.writeVarint(m_picture).writeString(m_nikeName).writeU8(m_sex).writeVarint(m_level);
        s.writeVarint(m_empiricalValue).writeVarint(m_modelId).writeVarint(m_clothesId);
    }
    if (m_mask & Wealth)
        s.writeU64(m_goldCredit).writeU64(m_wealth2);
    if (m_mask & Verify)
        s.writeU8(m_verifyFlag);
    if (m_mask & Group16)
        s.writeU8(m_group16);
    if (m_mask & Items) {
        uint32_t n = std::min(m_itemCount, kMaxEntries);
        s.writeVarint(n);
        for (const auto& column : m_items)
            s.writeVarintArray(column, n);
        const NzFoundation::CzString empty;
        for (uint32_t i = 0; i < n; ++i)
            s.writeString(i < m_itemTexts.size() ? m_itemTexts[i] : empty);
    }
}

bool CmUserInfoOp::readFields(CzReadCursor& s)
{
    bool ok = s.readVarint(m_userId);
    ok = s.readU32(m_mask) && ok;
    ok = s.readU32(m_word) && ok;
    if (m_mask & Group2)
        ok = s.readVarint(m_group2) && ok;
    if (m_mask & Base) {
        ok = s.readVarint(m_picture) && ok;
        ok = s.readString(m_nikeName) && ok;
        ok = s.readU8(m_sex) && ok;
        ok = s.readVarint(m_level) && ok;
        ok = s.readVarint(m_empiricalValue) && ok;
        ok = s.readVarint(m_modelId) && ok;
        ok = s.readVarint(m_clothesId) && ok;
    }
    if (m_mask & Wealth) {
        ok = s.readU64(m_goldCredit) && ok;
        ok = s.readU64(m_wealth2) && ok;
    }
    if (m_mask & Verify)
        ok = s.readU8(m_verifyFlag) && ok;
    if (m_mask & Group16)
        ok = s.readU8(m_group16) && ok;
    if (m_mask & Items) {
        uint32_t n = 0;
        ok = s.readVarint(n) && ok;
        m_itemCount = std::min(n, kMaxEntries); // the count never exceeds what the arrays hold
        for (auto& column : m_items)
            s.readVarintArray(column, m_itemCount);
        m_itemTexts.resize(m_itemCount);
        for (uint32_t i = 0; i < m_itemCount; ++i)
            ok = s.readString(m_itemTexts[i]) && ok;
    }
    return ok;
}

void CmUserInfoOp::copyTo(CgUserData& record) const
{
    if (m_mask & Base) {
        record.nickname = m_nikeName;
        record.sex = static_cast<char16_t>(m_sex);
        record.word2 = m_level;
        record.empiricalValue = m_empiricalValue;
        record.modelId = m_modelId;
        record.clothesId = m_clothesId;
        record.word3 = m_picture;
    }
    if (m_mask & Wealth)
        record.goldCredit = static_cast<int64_t>(m_goldCredit);
}
