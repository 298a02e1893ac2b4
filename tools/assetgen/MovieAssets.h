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
// The lobby's room plays the same bar from its own folder.
inline constexpr const char* kRoomBulletinBarMovie = "/flash/BulletinBar.swf"; // looked up as "Flash/BulletinBar.swf"
// The lobby's city map, its side bar and the bar's tip for new short messages.
inline constexpr const char* kCityMapMovie = "/HallRes/CityMapRich.swf";
// (The packages keep one "flash" storage; paths are looked up without regard to case.)
inline constexpr const char* kHallSideBarMovie = "/flash/SideBar.swf";
inline constexpr const char* kShortMsgTipSound = "/HallRes/sms_tip.mp3";

void addMovieAssets(platform::storage::CompoundWriter& package);

}
