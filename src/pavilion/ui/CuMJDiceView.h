#pragma once
// The dice over the table: one transparent movie view that plays the throw
// of a dice sum ("/dice/%d.swf", 350 x 200) and hides itself 1500 ms later,
// and the three dice sums of the hand.

#include <cstdint>

class IuFlashView;

namespace platform::window {
class Window;
}

class CuMJDiceView {
public:
    static constexpr int32_t kWidth = 350, kHeight = 200;
    static constexpr uint32_t kShownMs = 1500;

    CuMJDiceView() = default;
    ~CuMJDiceView();
    CuMJDiceView(const CuMJDiceView&) = delete;
    CuMJDiceView& operator=(const CuMJDiceView&) = delete;

    // The view as a hidden child of parent; false when it cannot be made.
    bool create(platform::window::Window* parent);
    // Plays the throw of a sum of 2 to 12 (other sums play nothing).
    void play(uint8_t sum);
    void move(int32_t x, int32_t y);
    void hideSoon();
    void setThrow(uint8_t value, int i);
    uint8_t getThrow(int i) const;

    IuFlashView* view() const { return m_view; }
    uint8_t lastPlayed() const { return m_played; }

private:
    IuFlashView* m_view = nullptr;
    uint8_t m_throws[3] = {};
    uint8_t m_played = 0;
};
