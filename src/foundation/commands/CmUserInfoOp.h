#pragma once
// The answer to CmUserInfo. Behind the user id, the group mask and a word, each
// group named by a mask bit follows in a fixed order: 0x02 a varint; 0x01 the
// base information (picture, nickname, sex, level, experience, model, clothes);
// 0x04 the wealth (two 64-bit values); 0x08 the verify flag; 0x10 a byte;
// 0x20 up to 50 item entries (four varint arrays and that many strings).

#include "foundation/core/CzString.h"
#include "foundation/messaging/CzCommand.h"

#include <cstdint>
#include <vector>

class CgUserData;

class CmUserInfoOp : public NzMessaging::CzCommand {
    NZ_DECLARE_CLASS_OWN_RESET(CmUserInfoOp, NzMessaging::CzCommand)
public:
    static constexpr uint32_t kMaxEntries = 50;
    enum Group : uint32_t { Base = 0x01, Group2 = 0x02, Wealth = 0x04, Verify = 0x08, Group16 = 0x10, Items = 0x20 };

    uint32_t m_userId = 0;
    uint32_t m_mask = 0;
    uint32_t m_word = 0;
    uint32_t m_group2 = 0;
    uint32_t m_picture = 0;
    NzFoundation::CzString m_nikeName;
    uint8_t m_sex = 'M';
    uint32_t m_level = 0;
    uint32_t m_empiricalValue = 0;
    uint32_t m_modelId = 0;
    uint32_t m_clothesId = 0;
    uint64_t m_goldCredit = 0;
    uint64_t m_wealth2 = 0;
    uint8_t m_verifyFlag = 0;
    uint8_t m_group16 = 0;
    uint32_t m_itemCount = 0; // at most kMaxEntries
    uint32_t m_items[4][kMaxEntries] = {};
    // One text per item, up to m_itemCount (a missing one is sent empty). A
    // vector, so that bringing a pooled instance back to its defaults stays cheap.
    std::vector<NzFoundation::CzString> m_itemTexts;

    // Every field back to its default, the texts keeping their storage.
    void reset() override;
    NzFoundation::CzString getNickName() const { return m_nikeName; }
    // Copies the groups present into a user record.
    void copyTo(CgUserData& record) const;

protected:
    void writeFields(NzFoundation::CzByteStream& s) const override;
    bool readFields(NzFoundation::CzReadCursor& s) override;
};
