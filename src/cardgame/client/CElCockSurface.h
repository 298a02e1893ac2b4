#pragma once
// The turn clock: a small movie window ("/flex/common/clock.swf") beside the
// player whose turn it is, counting on the table dialog's clock timer one
// step a second so the dialog can act when it runs out. In its last seconds
// it plays the warning sounds of the game's sound table when sound is on.

#include "cardgame/client/CardGameParams.h"
#include "toolkit/flash/CuAsProcessor.h"

#include <cstdint>

class CuDialog;
class IuFlashView;

namespace cardgame {

class CBaseDialog;
class GameSound;

class CElCockSurface : public CuAsProcessor {
public:
    static constexpr int32_t kWidth = 87;
    static constexpr int32_t kHeight = 54;

    explicit CElCockSurface(const CardGameParams* params = &kLordParams) : m_params(params) {}
    ~CElCockSurface() override;

    // Makes the movie window on the dialog's window when there is one.
    void create(CuDialog* dialog, GameSound* sounds);
    void setSounds(GameSound* sounds) { m_sounds = sounds; }
    void setRange(uint32_t start, uint32_t end) { startValue = start, endValue = end; }
    void enableSound(bool on) { soundOn = on ? 1 : 0; }
    // Places the clock beside a seat's display position; a game with another
    // table layout places it its own way.
    virtual void setSeat(int32_t seat, int32_t width, int32_t height);
    void relayout(int32_t width, int32_t height) { setSeat(seat, width, height); }
    void start();
    void stop();
    void tick();
    bool isExpired() const { return current == endValue; }
    bool isVisible() const { return m_visible; }
    bool hasMovie() const { return m_movie != nullptr; }

    // The table the clock was made on has gone.
    void tableGone() { m_table = nullptr; }

    void onCreationComplete(IuFlashView* view, const CuArgumentList& args) override;
    void onCall(IuFlashView* view, const NzFoundation::CzString& name, const CuArgumentList& args) override;
    virtual void onTimerEnd();

    uint32_t startValue = 0, endValue = 0, current = 0;
    uint8_t soundOn = 0;
    int32_t seat = 1;
    int32_t x = 10, y = 10;
    uint8_t movieReady = 0;

protected:
    // Moves the window to (x, y) and shows or hides it.
    void show(bool visible);

private:
    const CardGameParams* m_params;
    CuDialog* m_dialog = nullptr;
    CBaseDialog* m_table = nullptr;
    GameSound* m_sounds = nullptr;
    IuFlashView* m_movie = nullptr;
    bool m_visible = false;
};

}
