#pragma once
// A headless window with one view on the null device whose resource store
// reads a freshly written base package (the room's meshes among them).
#include "BasePackageCopy.h"
#include "TempFolder.h"
#include "platform/gfx/DeviceFactory.h"
#include "toolkit/CuD3dView.h"
#include "toolkit/CuDeviceManager.h"
#include "toolkit/CuPackageMgrImpl.h"
#include "toolkit/CuResStore.h"

#include <gtest/gtest.h>

class RoomPackageFixture : public testing::Test {
protected:
    void SetUp() override
    {
        platform::gfx::setBackend(platform::gfx::Backend::Null);
        ASSERT_TRUE(m_top.createTopLevel("test", {0, 0, 320, 200}, platform::window::StyleHeadless));
        ASSERT_NE(m_view.create(m_top, {0, 0, 320, 200}), 0u);
        ASSERT_TRUE(testsupport::copyBasePackage(m_dir.path().string()));
        ASSERT_TRUE(m_packages.init(NzFoundation::CzString(m_dir.file("datafiles").c_str()),
                                    NzFoundation::CzString(u"zrr")));
        getResStoreOfDevice(m_view.device().get())->setPackageMgr(&m_packages);
    }

    testsupport::TempFolder m_dir{"room-package"};
    platform::window::Window m_top;
    CuD3dView m_view;
    CuPackageMgrImpl m_packages;
};
