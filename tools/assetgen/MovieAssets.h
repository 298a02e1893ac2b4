#pragma once
// The movies the programs load: at each movie path a small descriptor that
// names its native stand-in, so a movie loads from the packages exactly as a
// real one would.

#include "platform/storage/CompoundFile.h"

namespace assetgen {

inline constexpr const char* kHistoryRecordsMovie = "/flex/common/HistoryRecords.swf";
inline constexpr const char* kSetResultMovie = "/flex/common/ZRSetResult.swf";
inline constexpr const char* kClockMovie = "/flex/common/clock.swf";
inline constexpr const char* kSideBarMovie = "/flex/common/sideBar.swf";
inline constexpr const char* kBulletinBarMovie = "/flex/common/BulletinBar.swf";
// The lobby's city map.
inline constexpr const char* kCityMapMovie = "/HallRes/CityMapRich.swf";

void addMovieAssets(platform::storage::CompoundWriter& package);

}
