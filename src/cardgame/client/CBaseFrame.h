#pragma once
// The card clients' top-level frame (1028 x 744, centred at the top of the
// screen, not resizable) that owns the game's view. Closing it while a hand
// runs asks the table dialog first.

#include "cardgame/client/CBaseView.h"
#include "platform/window/Window.h"

#include <memory>
#include <string>

namespace cardgame {

class CBaseFrame : public platform::window::Window {
public:
    static constexpr int32_t kWidth = 1028;
    static constexpr int32_t kHeight = 744;

    // view: the game's view (owned).
    CBaseFrame(std::unique_ptr<CBaseView> view, const CardGameParams& params);
    ~CBaseFrame() override;

    // Creates the window (hidden style as given) and the view in it; false
    // when either failed (after a message when the view is missing).
    bool create(const std::string& title, uint32_t style = 0);
    CBaseView* view() const { return m_view.get(); }
    // The frame's rectangle on a desktop of the given width.
    static platform::window::WindowRect frameRect(int32_t screenWidth);

protected:
    intptr_t handleMessage(uint32_t msg, uintptr_t wParam, intptr_t lParam, bool& handled) override;

private:
    void fitView();

    std::unique_ptr<CBaseView> m_view;
    CardGameParams m_params;
    bool m_registered = false;
};

// The login name and the lobby pipe ends from a card client's command line:
// the text before the first blank, then the "-r" and "-w" switches of the rest.
struct CardCommandLine {
    std::u16string loginName;
    int readHandle = 0;
    int writeHandle = 0;
};
CardCommandLine parseCardCommandLine(const std::u16string& line);

// Builds and runs a card client: frame, view, pipe, loop. The loop's result,
// or 1 when the frame cannot be created. makeView builds the game's view.
int runCardClient(const std::u16string& commandLine, const std::string& title,
                  std::unique_ptr<CBaseView> (*makeView)(), const CardGameParams& params);
// A card client's main(): the shared commands and the game's own
// (registerGame), then runCardClient on the program's arguments as one line.
int cardClientMain(int argc, char** argv, void (*registerGame)(), const std::string& title,
                   std::unique_ptr<CBaseView> (*makeView)(), const CardGameParams& params);

}
