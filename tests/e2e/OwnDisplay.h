#pragma once
// A whole-system test's own X display, for a screen of a given size.
// Include after gtest (Xlib's macros).
#include "XPlayer.h"
#include "XStacking.h"

#include "platform/os/Process.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <cstdlib>
#include <string>
#include <unistd.h>

namespace e2e {

// An X display of the test's own, of a given size, with openbox managing it
// when the test runs under a window manager. While it lives, DISPLAY names
// it: the programs the test starts, and its own connections, use it.
class OwnDisplay {
public:
    ~OwnDisplay() { stop(); }

    bool start(int width, int height)
    {
        platform::os::PipeEnds ends;
        if (!platform::os::createPipe(ends, false))
            return false;
        const std::string screen = std::to_string(width) + "x" + std::to_string(height) + "x24";
        m_server = platform::os::spawn("/usr/bin/Xvfb",
                                       {"Xvfb", "-displayfd", std::to_string(ends.writeFd), "-screen", "0", screen,
                                        "-nolisten", "tcp"},
                                       {ends.writeFd});
        platform::os::closeFd(ends.writeFd);
        // The server writes its display's number once it takes connections.
        std::string number;
        char c = 0;
        while (m_server > 0 && platform::os::waitReadable(ends.readFd, 30000)
               && platform::os::readFd(ends.readFd, &c, 1).status == platform::os::PipeIo::Done && c != '\n')
            number += c;
        platform::os::closeFd(ends.readFd);
        if (number.empty())
            return false;
        const char* before = std::getenv("DISPLAY");
        m_before = before ? before : "";
        ::setenv("DISPLAY", (":" + number).c_str(), 1);
        m_displaySet = true;
        if (!xstacking::underWindowManager())
            return true;
        Display* d = e2e::XPlayer::openDisplay();
        if (!d)
            return false;
        const Atom check = XInternAtom(d, "_NET_SUPPORTING_WM_CHECK", False);
        auto managed = [&] {
            Atom type = 0;
            int format = 0;
            unsigned long items = 0, after = 0;
            unsigned char* data = nullptr;
            const bool has = XGetWindowProperty(d, DefaultRootWindow(d), check, 0, 1, False, XA_WINDOW, &type, &format,
                                                &items, &after, &data) == Success
                             && items == 1;
            if (data)
                XFree(data);
            return has;
        };
        // A manager that ends at once on a busy machine is started again.
        const bool up = e2e::XPlayer::waitFor([&] {
            if (m_wm <= 0 || !platform::os::isAlive(m_wm))
                m_wm = platform::os::spawn("/usr/bin/openbox", {"openbox", "--sm-disable"}, {});
            return e2e::XPlayer::waitFor(managed, 2000);
        }, 60000);
        XCloseDisplay(d);
        return up;
    }

    void stop()
    {
        for (pid_t* pid : {&m_wm, &m_server})
            if (*pid > 0) {
                platform::os::terminate(*pid);
                if (platform::os::waitExit(*pid, 10000) < 0)
                    platform::os::terminateNow(*pid);
                *pid = -1;
            }
        if (m_displaySet) {
            if (m_before.empty())
                ::unsetenv("DISPLAY");
            else
                ::setenv("DISPLAY", m_before.c_str(), 1);
        }
        m_displaySet = false;
    }

private:
    pid_t m_server = -1, m_wm = -1;
    std::string m_before;
    bool m_displaySet = false;
};

}
