#pragma once
// What the room view's source files share: the room's steps and sizes, and
// two small helpers.

#include "atrium/app/CuMJRoomView.h"

#include <string>

namespace roomview {

constexpr int32_t kBarHeight = 92; // the control bar with its billboard
constexpr int32_t kStripHeight = CuHallCtrlBarDlg::kStripHeight;
constexpr float kButtonStep = 0.48f;
constexpr float kKeyStep = 0.7f;
constexpr float kHeightStep = 0.5f;
constexpr float kMaxEyeY = 8.0f, kMinEyeY = 2.4f;
constexpr uint32_t kRefreshMs = 2000;

inline std::u16string number(uint64_t n)
{
    const std::string s = std::to_string(n);
    return std::u16string(s.begin(), s.end());
}

inline platform::gfx::Vec3 add(platform::gfx::Vec3 a, platform::gfx::Vec3 b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }

}
