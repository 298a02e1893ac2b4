#pragma once
// The movies the programs load: at each movie path a small descriptor that
// names its native stand-in, so a movie loads from the packages exactly as a
// real one would.

#include "platform/storage/CompoundFile.h"

namespace assetgen {

inline constexpr const char* kHistoryRecordsMovie = "/flex/common/HistoryRecords.swf";
inline constexpr const char* kSetResultMovie = "/flex/common/ZRSetResult.swf";

void addMovieAssets(platform::storage::CompoundWriter& package);

}
