/*
 * Helpers that the table's dialogs use to build their controls and movie windows the same way. The
 * control makers add to the given dialog and hand back the pointer the dialog filled in. The movie
 * helpers split the work: movieWindow creates a hidden window, and placeMovie later moves it and
 * shows or hides it.
 */
#include "pavilion/ui/MjDialogLook.h"

#include "cardgame/client/ButtonSkin.h"
#include "platform/window/Window.h"
#include "toolkit/flash/IuFlashView.h"
#include "ui/controls/CuButton.h"
#include "ui/controls/CuDialog.h"
#include "ui/controls/CuPanel.h"
#include "ui/controls/CuStatic.h"

namespace mjlook {

CuButton* imageButton(CuDialog& dialog, int32_t id, int32_t x, int32_t y, int32_t w, int32_t h, int32_t textureIndex)
{
    CuButton* button = nullptr;
    dialog.AddButton(id, u"", x, y, w, h, 0, false, &button);
    cardgame::skinButton(button, textureIndex, w, h);
    return button;
}

CuPanel* imagePanel(CuDialog& dialog, int32_t id, int32_t x, int32_t y, int32_t w, int32_t h, int32_t textureIndex,
                    const CuRect& rect)
{
    CuPanel* panel = nullptr;
    dialog.AddPanel(id, x, y, w, h, textureIndex, 255, &panel);
    if (panel)
        panel->SetTextureRect(rect);
    return panel;
}

CuPanel* imagePanel(CuDialog& dialog, int32_t id, int32_t x, int32_t y, int32_t w, int32_t h, int32_t textureIndex)
{
    // The rectangle starts at the texture's origin and has the panel's own size, so the picture is
    // not scaled.
    return imagePanel(dialog, id, x, y, w, h, textureIndex, CuRect{0, 0, w, h});
}

CuStatic* label(CuDialog& dialog, int32_t id, const std::u16string& text, int32_t x, int32_t y, int32_t w, int32_t h,
                uint32_t font, uint32_t colour, uint32_t format)
{
    CuStatic* s = nullptr;
    dialog.AddStatic(id, text, x, y, w, h, false, &s);
    if (s)
        s->SetTextStyle(font, colour, format);
    return s;
}

void show(CuButton* button, bool shown)
{
    if (!button)
        return;
    // Both states change together, so a button brought back by this call is also enabled again.
    button->SetVisible(shown);
    button->SetEnabled(shown);
}

bool showSeatWind(CuPanel* wind, CuPanel* dealer, uint32_t p)
{
    if (p > 4 || !wind)
        return false;
    // The value 4 only turns the dealer mark on; the wind label keeps its picture and visibility.
    // The label must still be given, or the check above returns false first.
    if (p == 4) {
        if (dealer)
            dealer->SetVisible(true);
        return true;
    }
    // The wind pictures lie side by side, 21 pixels each: p = 2 shows columns 42 to 63.
    const int32_t x = 21 * static_cast<int32_t>(p);
    wind->SetTextureRect(CuRect{x, 0, x + 21, 21});
    wind->SetVisible(true);
    if (dealer)
        dealer->SetVisible(false);
    return true;
}

IuFlashView* movieWindow(platform::window::Window* parent, int32_t w, int32_t h, CuAsProcessor* processor,
                         const char16_t* path)
{
    if (!parent)
        return nullptr;
    IuFlashView* movie = createFlexView();
    if (!movie->create(parent, {0, 0, w, h}, processor)) {
        // A view that could not be created is destroyed here, so the caller gets either a usable
        // movie or null. A movie that is returned is the caller's to destroy.
        movie->destroy();
        return nullptr;
    }
    movie->loadMovie(NzFoundation::CzString(path));
    placeMovie(movie, 0, 0, w, h, false);
    return movie;
}

void placeMovie(IuFlashView* movie, int32_t x, int32_t y, int32_t w, int32_t h, bool shown)
{
    // A null movie or one without a window is skipped, so dialogs may place themselves before
    // their movie exists.
    platform::window::Window* window = movie ? movie->getWindow() : nullptr;
    if (!window)
        return;
    // The window takes edges, not a size: a 87 x 54 movie at (10, 20) gets {10, 20, 97, 74}.
    window->setWindowPos({x, y, x + w, y + h});
    window->showWindow(shown ? platform::window::ShowState::Normal : platform::window::ShowState::Hidden);
}

}
