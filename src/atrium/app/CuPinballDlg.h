#pragma once
// One mini game of the games square in a window of its own: the movie
// "HallRes/<path>" at a rectangle inside the window (it may start at negative
// coordinates to crop the movie's border), told the player's login name once
// it runs. The movie's "OnQuit" and the close box end the window; the object
// stays with its owner (the city map) and opens again on the next choice.
//
// UI thread only.

#include "atrium/app/CuControlView.h"
#include "toolkit/flash/CuAsProcessor.h"

#include <cstdint>
#include <string>

class IuFlashView;

class CuPinballDlg : public CuControlView, public CuAsProcessor {
public:
    // A mini game's movie, window size and movie rectangle.
    struct Game {
        const char16_t* movie;
        int32_t width, height;
        platform::window::WindowRect movieRect;
    };
    // The square's five games; null when path is none of them.
    static const Game* findGame(const std::u16string& path);

    CuPinballDlg() = default;
    ~CuPinballDlg() override;

    void setMoviePath(const std::u16string& path) { m_moviePath = path; }
    void setSize(int32_t width, int32_t height) { m_width = width, m_height = height; }
    void setFlashRect(const platform::window::WindowRect& rect) { m_flashRect = rect; }
    void setUserName(const std::u16string& name) { m_userName = name; }

    // Opens the window centred on the desktop with the movie; a window
    // already open is shown again as it is.
    bool open(uint32_t style, platform::window::Window* owner = nullptr);
    bool isOpen() const { return isAlive(); }
    IuFlashView* movieView() const { return m_movie; }

    // CuAsProcessor.
    void onCreationComplete(IuFlashView* view, const CuArgumentList& args) override;
    void onCall(IuFlashView* view, const NzFoundation::CzString& name, const CuArgumentList& args) override;

protected:
    intptr_t handleMessage(uint32_t msg, uintptr_t wParam, intptr_t lParam, bool& handled) override;

private:
    static constexpr uint32_t kQuitMessage = platform::window::MsgUser + 216;
    void close();

    IuFlashView* m_movie = nullptr;
    std::u16string m_moviePath, m_userName;
    int32_t m_width = 0, m_height = 0;
    platform::window::WindowRect m_flashRect{};
};
