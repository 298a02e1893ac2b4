#pragma once
// The lobby's location list commands: user counts of locations, one user of
// each location, and a page of a location's users. Every array holds at most
// kMaxListEntries entries. A writer sends at most that many; a reader that
// meets a larger count reads every entry of each array, keeps the first
// kMaxListEntries of each, and sets count to that many, so the arrays stay
// aligned. A body that ends inside an array fails the read.

#include "foundation/messaging/CzCommand.h"

#include <cstdint>

namespace NzMessaging {

constexpr uint32_t kMaxListEntries = 200;

// varint count; varint[count] locationIds
class CzLocationListLayout : public CzCommand {
public:
    uint32_t count = 0;
    uint32_t locationIds[kMaxListEntries] = {};

    // Copies at most kMaxListEntries ids and sets count to the number copied.
    void setLocations(const uint32_t* ids, uint32_t n);

protected:
    void writeFields(NzFoundation::CzByteStream& s) const override;
    bool readFields(NzFoundation::CzReadCursor& s) override;
};

// varint count; varint[count] locationIds; varint[count] values
class CzLocationValueListLayout : public CzCommand {
public:
    uint32_t count = 0;
    uint32_t locationIds[kMaxListEntries] = {};
    uint32_t values[kMaxListEntries] = {};

protected:
    void writeFields(NzFoundation::CzByteStream& s) const override;
    bool readFields(NzFoundation::CzReadCursor& s) override;
};

}

// Lobby to server: the locations whose user counts are asked for.
class CmGetUserSizeFromLocationId : public NzMessaging::CzLocationListLayout {
    NZ_DECLARE_CLASS(CmGetUserSizeFromLocationId, NzMessaging::CzCommand)
};

// Server to lobby: values are the user counts of the locations.
class CmGetUserSizeFromLocationIdOp : public NzMessaging::CzLocationValueListLayout {
    NZ_DECLARE_CLASS(CmGetUserSizeFromLocationIdOp, NzMessaging::CzCommand)
public:
    uint32_t userCount(uint32_t i) const { return values[i]; }
};

// Lobby to server: the locations of which one user each is asked for.
class CmGetOneUserIdFormLocations : public NzMessaging::CzLocationListLayout {
    NZ_DECLARE_CLASS(CmGetOneUserIdFormLocations, NzMessaging::CzCommand)
};

// Server to lobby: values are one user id of each location (0 for an empty one).
class CmGetOneUserIdFormLocationsOp : public NzMessaging::CzLocationValueListLayout {
    NZ_DECLARE_CLASS(CmGetOneUserIdFormLocationsOp, NzMessaging::CzCommand)
public:
    uint32_t userId(uint32_t i) const { return values[i]; }
};

// Lobby to server: varint locationId; varint pageNo.
class CmGetUserIdsFormOneLocations : public NzMessaging::CzCommand {
    NZ_DECLARE_CLASS(CmGetUserIdsFormOneLocations, NzMessaging::CzCommand)
public:
    uint32_t locationId = 0;
    uint32_t pageNo = 0;

protected:
    void writeFields(NzFoundation::CzByteStream& s) const override;
    bool readFields(NzFoundation::CzReadCursor& s) override;
};

// Server to lobby: varint locationId; varint count; varint pageNo; varint[count] userIds.
class CmGetUserIdsFormOneLocationsOp : public NzMessaging::CzCommand {
    NZ_DECLARE_CLASS(CmGetUserIdsFormOneLocationsOp, NzMessaging::CzCommand)
public:
    uint32_t locationId = 0;
    uint32_t count = 0;
    uint32_t pageNo = 0;
    uint32_t userIds[NzMessaging::kMaxListEntries] = {};

protected:
    void writeFields(NzFoundation::CzByteStream& s) const override;
    bool readFields(NzFoundation::CzReadCursor& s) override;
};
