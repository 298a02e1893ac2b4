#pragma once
// What the history and set-result popups share: a top-level popup window
// (656 x 404, at the top of the screen, centred over its parent) holding one
// windowed Flash view with the records movie, the movie's data handed over
// through a temporary file, and the popups' system commands (the close box
// minimises, the maximise box restores).
//
// UI thread only.

#include "platform/window/Window.h"
#include "toolkit/TableShots.h"
#include "toolkit/flash/CuAsProcessor.h"
#include "toolkit/flash/IuFlashView.h"

#include <string>
#include <vector>

class CuRecordPopup : public platform::window::Window, protected CuAsProcessor {
public:
    static constexpr int32_t kWidth = 656;
    static constexpr int32_t kHeight = 404;

    ~CuRecordPopup() override;

    // Makes the popup (hidden) and its Flash view with the movie. False when
    // the window or the Flash view could not be made.
    bool create(platform::window::Window* parent);
    // Hands the records (an XML text) to the movie: "" for none, otherwise the
    // path of a temporary file holding the text as UTF-8. False when the file
    // could not be written (the movie is not called then) or there is no movie.
    bool setData(const NzFoundation::CzString& xml);

    IuFlashView* flashView() const { return m_flash; }
    // What a picture of the popup shows once its movie has drawn the records:
    // the table's paper and its header row (for TableShots).
    static std::vector<toolkit::ShotPixels> recordsDrawn();

protected:
    CuRecordPopup(std::string title, std::string movie, int32_t flashWidth, int32_t flashHeight);

    intptr_t handleMessage(uint32_t msg, uintptr_t wParam, intptr_t lParam, bool& handled) override;

private:
    void dropFlashView();

    std::string m_title;
    std::string m_movie;
    int32_t m_flashWidth, m_flashHeight;
    IuFlashView* m_flash = nullptr;
};
