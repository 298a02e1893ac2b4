#pragma once
// The version of this build of the suite: the update service answers it and
// assetgen writes it into the local "update.xml" files, so that a fresh
// install is never out of date.

namespace NzFoundation {
inline constexpr const char* kSuiteVersion = "1.0.0";
}
