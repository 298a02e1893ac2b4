// The turn clock in a real window (Xvfb and Mesa): the seconds given to
// "setTimer" land on the frame as digits (red in the last seconds), the view
// is drawn again only when the second changes, and "timerEnd" reaches the
// clock's owner once.

#include "FlashTestPackage.h"

#include "platform/gfx/DeviceFactory.h"
#include "platform/movie/ClockMovie.h"
#include "platform/movie/SegmentDigits.h"
#include "platform/window/Window.h"
#include "toolkit/flash/CuAsProcessor.h"
#include "toolkit/flash/CuMovieView.h"
#include "toolkit/flash/IuFlashView.h"

#include <gtest/gtest.h>

using NzFoundation::CzString;
using platform::movie::ClockMovie;
using namespace platform::window;
using namespace platform::gfx;

namespace {

class ClockOwner : public CuAsProcessor {
public:
    void onCall(IuFlashView*, const CzString& name, const CuArgumentList&) override
    {
        if (name.text() == u"timerEnd")
            ++timerEnds;
    }
    int timerEnds = 0;
};

bool near(uint32_t a, uint32_t b)
{
    for (int shift : {0, 8, 16})
        if (std::abs(int((a >> shift) & 0xFF) - int((b >> shift) & 0xFF)) > 2)
            return false;
    return true;
}

}

TEST(ClockScreen, TheSecondsShowAsDigitsAndTheViewRestsBetweenThem)
{
    FlashTestPackage package;
    ASSERT_TRUE(package.ok);
    setBackend(Backend::OpenGL);
    Window top;
    ASSERT_TRUE(top.createTopLevel("table", {0, 0, 400, 300})) << "no GL 3.3 window";
    ClockOwner owner;
    IuFlashView* flash = createFlexView();
    ASSERT_TRUE(flash->create(&top, {0, 0, 87, 54}, &owner));
    ASSERT_TRUE(flash->loadMovie(CzString("/flex/common/clock.swf")));
    auto* view = dynamic_cast<CuMovieView*>(flash);
    ASSERT_TRUE(view && view->isDeviceOk());
    view->advanceMovie(0); // the movie reports that it is ready
    auto* clock = dynamic_cast<ClockMovie*>(view->movieHost().standIn());
    ASSERT_NE(clock, nullptr);

    struct Case {
        int32_t seconds;
        Color digits;
    } cases[] = {{15, ClockMovie::kDigits}, {3, ClockMovie::kWarning}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.seconds);
        CuArgumentList args;
        appendArgument(args, CuPrimitiveArg::makeInt(c.seconds));
        flash->callFunction(CzString("setTimer"), args);
        ASSERT_TRUE(view->render());
        std::vector<uint32_t> px;
        uint32_t w = 0, h = 0;
        ASSERT_EQ(view->device().get()->readBackBuffer(px, w, h), kOk);
        ASSERT_EQ(w, 87u);
        ASSERT_EQ(h, 54u);
        auto at = [&](int32_t x, int32_t y) { return px[size_t(y) * w + size_t(x)] & 0xFFFFFF; };
        // Every bar of the number is lit in the digits' colour at its centre.
        const Rect box = clock->digitBox();
        const int32_t t = std::max(2, box.height() / 8);
        auto bars = platform::movie::numberBars(static_cast<uint32_t>(c.seconds), box, std::max(3 * t, box.height() / 2), t, t);
        ASSERT_FALSE(bars.empty());
        for (const Rect& r : bars)
            EXPECT_TRUE(near(at((r.left + r.right) / 2, (r.top + r.bottom) / 2), c.digits & 0xFFFFFF))
                << std::hex << at((r.left + r.right) / 2, (r.top + r.bottom) / 2);
        // The face colour around them.
        EXPECT_TRUE(near(at(box.left - 1, box.bottom + 1), ClockMovie::kFace & 0xFFFFFF));
    }

    // Within a second nothing changes, so the view is not drawn again.
    view->validate();
    view->advanceMovie(400);
    EXPECT_FALSE(view->isInvalid());
    view->advanceMovie(700);
    EXPECT_TRUE(view->isInvalid()) << "the count went from 3 to 2";
    view->advanceMovie(5000);
    EXPECT_EQ(owner.timerEnds, 1);
    ASSERT_TRUE(view->render()); // what a paint does: the last change is drawn
    view->validate();
    view->advanceMovie(1000);
    EXPECT_FALSE(view->isInvalid()) << "a clock at rest";
    EXPECT_EQ(owner.timerEnds, 1);
    flash->destroy();
    top.destroy();
}
