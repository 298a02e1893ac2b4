#pragma once
// The windowed Flash view: an ordinary child window playing its movie. The
// movie's calls (external calls and FSCommands) reach the view's processor:
// "onCreationComplete", "onOk", "onCancel" and "onApply" their own
// operations, any other name onCall. Timer 2 stops the movie and hides a
// visible view, or moves a hidden one to (-1000, -1000).

#include "toolkit/flash/CuMovieView.h"
#include "toolkit/flash/IuFlashEvents.h"

class CuFlexView : public CuMovieView, public IuFlashEvents {
public:
    CuFlexView();

    int32_t OnFSCommand(const NzFoundation::CzString& command, const NzFoundation::CzString& args) override;
    int32_t OnFlashCall(const NzFoundation::CzString& request) override;

    platform::gfx::Color getClearColor() override { return 0xFFFFFFFF; }

protected:
    ~CuFlexView() override;
    void onMovieCall(const std::string& requestXml) override;
    void onHideTimer() override;
};
