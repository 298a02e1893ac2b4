#pragma once
// The pavilion's 3D table in a window of its own, on the OpenGL device (run
// under Xvfb), with the base package assetgen writes in a folder of its own:
// the player deals, so the own hand holds 14 tiles, each rival 13 and the
// wall what the deal left. Shared by the table view's tests and its bench.

#include "BasePackageCopy.h"
#include "TempFolder.h"

#include "pavilion/game/CuMJGameContext.h"
#include "pavilion/game/CuMJTablePicture.h"
#include "pavilion/table/CuMJGameTableView.h"
#include "platform/gfx/DeviceFactory.h"
#include "platform/window/Window.h"
#include "toolkit/IuPackageMgr.h"

#include <string>

namespace testsupport {

// Picture: the game picture the view draws; a picture with dialogs of its
// own (dialogs()) also has them drawn over the tiles.
template <class Picture>
class BasicDealtTableWindow {
public:
    // The frame's size, and the table's: the frame less its side panel.
    static constexpr int32_t kFrameWidth = 1028, kViewWidth = 977, kViewHeight = 744;
    static constexpr uint32_t kOwn = 7, kRight = 8, kFront = 9, kLeft = 10;
    static constexpr uint8_t kWildcard = 30;

    BasicDealtTableWindow() : m_folder("pavilion-table")
    {
        platform::gfx::setBackend(platform::gfx::Backend::OpenGL);
        if (!testsupport::copyBasePackage(m_folder.path().string(), &m_error))
            return;
        if (!getPackageMgr()->init(NzFoundation::CzString(m_folder.file("datafiles").c_str()),
                                   NzFoundation::CzString(u"zrr"))) {
            m_error = "the package manager did not take the packages";
            return;
        }
        m_context.ownUserId = kOwn;
        const uint32_t seats[4] = {kOwn, kRight, kFront, kLeft};
        m_context.setSeats(seats);
        if constexpr (requires(Picture p) { p.dialogs(); }) {
            m_picture.attachContext(&m_context);
            m_view.setOverlay(&m_picture.dialogs());
        } else {
            m_picture.setContext(&m_context);
        }
        if (!m_frame.createTopLevel("pavilion table", {0, 0, kFrameWidth, kViewHeight})) {
            m_error = "no OpenGL window (run under Xvfb)";
            return;
        }
        if (m_view.create(m_frame, {0, 0, kViewWidth, kViewHeight}) == 0 || !m_view.isDeviceOk()) {
            m_error = "no device for the table view";
            return;
        }
        m_view.moveWindow({0, 0, kViewWidth, kViewHeight});
        m_ok = true;
    }
    ~BasicDealtTableWindow()
    {
        m_view.destroy();
        m_frame.destroy();
    }

    // The player deals: dice 3+4 and 2+2, the wildcard indicator 30 after a third throw of 6.
    void deal(const uint8_t (&ownTiles)[14])
    {
        m_context.dealerUserId = kOwn;
        m_picture.reset();
        m_picture.setDealerWallSide(kOwn);
        m_picture.wallSetDice(7, 4);
        m_picture.wallSetWildcard(kWildcard, 6);
        m_picture.handAppendDeal(ownTiles, 14);
        m_picture.format();
        m_view.invalidate();
    }

    bool ok() const { return m_ok; }
    const std::string& error() const { return m_error; }
    platform::window::Window& frame() { return m_frame; }
    Picture& picture() { return m_picture; }
    CuMJGameTableView& view() { return m_view; }

private:
    TempFolder m_folder;
    std::string m_error;
    bool m_ok = false;
    CuMJGameContext m_context;
    Picture m_picture;
    platform::window::Window m_frame;
    CuMJGameTableView m_view{m_picture};
};


using DealtTableWindow = BasicDealtTableWindow<CuMJTablePicture>;

}
