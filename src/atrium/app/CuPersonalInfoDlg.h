#pragma once
// The personal-information window the hall panel opens: a 390 x 486 tool
// window titled "个人信息", centred, filled by the movie "/HallRes/UserInfo.swf",
// which is told the player's name ("setName") and what proves him to the
// community site ("setPwd"). That proof is a single-use page token, never the
// password: the movie may put it into an address. Closing destroys the
// window; the object stays with the panel and opens again.
//
// UI thread only.

#include "atrium/app/CuControlView.h"
#include "foundation/core/CzString.h"
#include "toolkit/flash/CuAsProcessor.h"

class IuFlashView;

class CuPersonalInfoDlg : public CuControlView, public CuAsProcessor {
public:
    static constexpr const char16_t* kMovie = u"/HallRes/UserInfo.swf";
    static constexpr int32_t kWidth = 390, kHeight = 486;
    static constexpr int32_t kMovieWidth = 385, kMovieHeight = 462;

    CuPersonalInfoDlg() = default;
    ~CuPersonalInfoDlg() override;

    // Set before show(): the login name and the page token the movie gets.
    void setName(const NzFoundation::CzString& name) { m_name = name; }
    void setPageToken(const NzFoundation::CzString& token) { m_token = token; }

    // Creates the window centred on the desktop (with the frame's style:
    // headless in tests), shows it and loads the movie.
    bool show(uint32_t style, platform::window::Window* owner = nullptr);
    bool isOpen() const { return isAlive(); }
    IuFlashView* movieView() const { return m_movie; }

    // CuAsProcessor.
    void onCreationComplete(IuFlashView* view, const CuArgumentList& args) override;

protected:
    intptr_t handleMessage(uint32_t msg, uintptr_t wParam, intptr_t lParam, bool& handled) override;

private:
    void close();

    IuFlashView* m_movie = nullptr;
    NzFoundation::CzString m_name;
    NzFoundation::CzString m_token;
};
