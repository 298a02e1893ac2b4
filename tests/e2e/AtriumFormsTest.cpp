// The lobby's web pages worked as a player works them, with X input under
// Xvfb: a newcomer registers on the registration page and logs in with the
// new account, takes the right to play on the match-entry page, and sends
// demo a short message, which demo then reads in his own short-message
// window. No log of the lobby holds a password. Each page's picture is
// checked for its fields, and kept in the run folder (forms-*.ppm).
#include "AtriumRun.h"
#include "HttpExchange.h"
#include "XPlayer.h"

#include <gtest/gtest.h>

#include <csignal>

namespace {

using namespace e2e;

constexpr const char* kName = "neo1";
constexpr const char* kPassword = "pw123456";
constexpr const char* kMessage = "hello from neo1";


class AtriumForms : public AtriumProcess {
protected:
    void SetUp() override
    {
        startServersWithMahjong(m_mahjong, {});
        ASSERT_FALSE(HasFatalFailure());
        ASSERT_TRUE(m_x.ok()) << "no X display";
    }

    void TearDown() override
    {
        for (pid_t pid : m_running)
            platform::os::terminate(pid), platform::os::waitExit(pid, 10000);
    }

    // atrium in the run folder, worked by the script (none: only by hand).
    pid_t start(const std::string& script, const std::string& log)
    {
        ::setenv("ATRIUM_TEST_SCRIPT", script.c_str(), 1);
        ::setenv("XDG_CONFIG_HOME", m_config.c_str(), 1);
        ::setenv("ATRIUM_MSGBOX", "auto", 1);
        const pid_t pid = platform::os::spawn("/bin/sh",
                                              {"/bin/sh", "-c", "cd \"$1\" && exec \"$0\" >\"$2\" 2>&1", ATRIUM_PATH,
                                               m_dir.path().string(), m_dir.file(log)},
                                              {});
        ::unsetenv("ATRIUM_TEST_SCRIPT");
        if (pid > 0)
            m_running.push_back(pid);
        return pid;
    }
    void stop(pid_t pid)
    {
        platform::os::terminate(pid);
        if (platform::os::waitExit(pid, 10000) == -1)
            ::kill(pid, SIGKILL), platform::os::waitExit(pid, 10000);
        m_running.erase(std::remove(m_running.begin(), m_running.end(), pid), m_running.end());
    }
    static size_t count(const std::string& all, const std::string& text)
    {
        size_t found = 0;
        for (size_t at = 0; (at = all.find(text, at)) != std::string::npos; at += text.size())
            ++found;
        return found;
    }
    // Waits until the log holds text at least n times.
    bool logCount(const std::string& log, const std::string& text, size_t n)
    {
        return XPlayer::waitFor([&] { return count(readAll(m_dir.file(log)), text) >= n; }, 90000);
    }

    std::string web(const std::string& method, const std::string& pathAndQuery, const std::string& body = {})
    {
        return testsupport::httpExchange(m_webPort, method + " " + pathAndQuery + " HTTP/1.1\r\nHost: 127.0.0.1\r\n"
                                                        "Content-Type: application/x-www-form-urlencoded\r\nContent-Length: "
                                                        + std::to_string(body.size()) + "\r\nConnection: close\r\n\r\n" + body);
    }
    std::string token(const std::string& name, const std::string& password)
    {
        std::string answer = web("POST", "/login/token", "username=" + name + "&password=" + password);
        if (answer.rfind("HTTP/1.1 200", 0) != 0)
            return {};
        answer = answer.substr(answer.find("\r\n\r\n") + 4);
        while (!answer.empty() && (answer.back() == '\n' || answer.back() == '\r'))
            answer.pop_back();
        return answer;
    }

    // A control's frame over the rectangle: its edge rows and columns not white.
    static bool boxShows(const Picture& p, uint32_t x0, uint32_t y0, uint32_t x1, uint32_t y1)
    {
        if (p.width < x1 || p.height < y1)
            return false; // no picture of that part (a window that never came)
        auto notWhite = [](uint32_t c) { return c != 0xFFFFFF; };
        const size_t edge = p.count(x0, y0, x1, y0 + 2, notWhite) + p.count(x0, y1 - 2, x1, y1, notWhite)
            + p.count(x0, y0, x0 + 2, y1, notWhite) + p.count(x1 - 2, y0, x1, y1, notWhite);
        return edge > (x1 - x0 + y1 - y0) * 2 * 7 / 10;
    }
    // A page drawn: white, its heading dark at the top, nothing left undrawn (black).
    static bool drawn(const Picture& p)
    {
        const size_t all = size_t(p.width) * p.height;
        return all > 0 && p.count(0, 0, p.width, p.height, [](uint32_t c) { return c == 0; }) < all / 100
            && p.count(0, 0, p.width, p.height, [](uint32_t c) { return c == 0xFFFFFF; }) > all / 3
            && p.count(0, 0, p.width, 60, isDark) > 100;
    }
    // A page window once its page has come (its heading drawn); its picture.
    Picture page(const std::function<bool(const std::string&)>& title, XPlayer::Area& area, const std::string& shot)
    {
        Picture p;
        EXPECT_TRUE(m_x.waitFor([&] {
            if (!m_x.find(title, area))
                return false;
            p = m_x.picture(area);
            return drawn(p);
        })) << shot << " " << m_x.titles();
        writePpm(m_dir.file(shot), p);
        m_x.focus(area);
        return p;
    }
    static size_t differing(const Picture& a, const Picture& b)
    {
        size_t n = 0;
        for (size_t i = 0; i + 2 < a.rgb.size() && i + 2 < b.rgb.size(); i += 3)
            n += a.rgb.compare(i, 3, b.rgb, i, 3) != 0 ? 1 : 0;
        return n;
    }
    // The picture once more of it changed than a focus frame or a caret does.
    Picture changed(const XPlayer::Area& area, const Picture& before, const std::string& shot, size_t least = 60)
    {
        Picture p;
        EXPECT_TRUE(m_x.waitFor([&] {
            p = m_x.picture(area);
            return differing(p, before) > least && drawn(p);
        })) << shot;
        writePpm(m_dir.file(shot), p);
        return p;
    }
    // A click into a field (once it shows the focus), then text typed into it.
    void clickField(const XPlayer::Area& a, const Picture& before, int x, int y, const std::string& text)
    {
        m_x.click(a.x + x, a.y + y);
        // Its frame turns to the focus colour: more pixels change than a blinking caret does.
        ASSERT_TRUE(XPlayer::waitFor([&] { return differing(m_x.picture(a), before) > 60; })) << "the field takes the focus";
        ASSERT_TRUE(m_x.typeSeen(a, text));
    }
    // The lobby's main window after login (its title names the community).
    XPlayer::Area mainWindow()
    {
        XPlayer::Area a;
        EXPECT_TRUE(m_x.waitWindowTitledWith("Orvane社区 ", a)) << m_x.titles();
        return a;
    }
    // The side bar's buttons on the main window's right edge: 0 messages, 2 community.
    void sideBarButton(const XPlayer::Area& main, int index)
    {
        m_x.click(main.x + main.width - 51 + 25, main.y + 8 + index * 72 + 32);
    }

    XPlayer m_x;
    e2e::ServerProcess m_mahjong;
    std::vector<pid_t> m_running;
};

TEST_F(AtriumForms, ANewcomerRegistersTakesTheMatchRightAndSendsAShortMessage)
{
    // 1. Registration, by hand from the login window's "免费注册".
    const pid_t first = start("", "forms-register.log");
    XPlayer::Area login;
    ASSERT_TRUE(m_x.waitWindow("Orvane社区登录", login)) << readAll(m_dir.file("forms-register.log"));
    // The login window drawn: its page, fields and buttons.
    EXPECT_TRUE(XPlayer::waitFor([&] {
        const Picture p = m_x.picture(login);
        return p.count(0, 0, p.width, p.height, [](uint32_t c) { return c != 0; }) > 10000;
    }));
    m_x.click(login.x + 461, login.y + 386);
    XPlayer::Area reg;
    const Picture empty = page([](const std::string& t) { return t == "注册"; }, reg, "forms-register.ppm");
    // Each field framed right of its label, on its label's line, and the button under them.
    EXPECT_TRUE(boxShows(empty, 62, 73, 222, 94)) << "用户名";
    EXPECT_TRUE(boxShows(empty, 48, 111, 208, 132)) << "密码";
    EXPECT_TRUE(boxShows(empty, 76, 149, 236, 170)) << "确认密码";
    EXPECT_TRUE(boxShows(empty, 6, 187, 102, 212)) << "注册";
    EXPECT_GT(empty.count(0, 73, 60, 94, isDark), 40u) << "the label before its field";
    m_x.moveTo(reg.x + reg.width / 2, reg.y + reg.height - 10);
    m_x.key(XK_Tab);
    ASSERT_TRUE(m_x.typeSeen(reg, kName));
    m_x.key(XK_Tab);
    ASSERT_TRUE(m_x.typeSeen(reg, kPassword));
    m_x.key(XK_Tab);
    ASSERT_TRUE(m_x.typeSeen(reg, kPassword));
    Picture filled = changed(reg, empty, "forms-register-filled.ppm");
    // The fields draw what was typed over a few frames: looked at until they show it.
    XPlayer::waitFor([&] {
        filled = m_x.picture(reg);
        return filled.count(64, 75, 220, 92, isDark) > 40u && filled.count(50, 113, 206, 130, isDark) > 30u;
    });
    EXPECT_GT(filled.count(64, 75, 220, 92, isDark), 40u) << "the name typed";
    EXPECT_GT(filled.count(50, 113, 206, 130, isDark), 30u) << "the password shown as stars";
    m_x.key(XK_Return);
    // The answer's page first: lobbyd stores the account before it answers.
    // Asked for earlier, the token would cost the address a wrong guess each
    // time and keep the new name waiting behind the limiter.
    Picture answer;
    EXPECT_TRUE(XPlayer::waitFor([&] {
        answer = m_x.picture(reg);
        return differing(answer, filled) > 2000 && drawn(answer) && !boxShows(answer, 6, 187, 102, 212);
    }, 90000)) << "the form gone, the answer in its place";
    writePpm(m_dir.file("forms-registered.ppm"), answer);
    ASSERT_TRUE(XPlayer::waitFor([&] { return !token(kName, kPassword).empty(); })) << m_lobbyd.log();
    m_x.key(XK_Escape);
    XPlayer::Area gone;
    EXPECT_TRUE(XPlayer::waitFor([&] { return !m_x.find("注册", gone); })) << "Escape closes the page window";
    stop(first);

    // 2. The new account logs in and takes the right to play on the match-entry page.
    const std::string enter = std::string("wait-view 1;name ") + kName + ";password " + kPassword + ";click login;wait-view 3;";
    const pid_t second = start(enter + "map MJ;room 305;wait-view 6;match-right;wait-match-stage 1;quit", "forms-match.log");
    XPlayer::Area match;
    const Picture offer = page([](const std::string& t) { return t == "获取参赛权"; }, match, "forms-match.ppm");
    // The page's one button, where the picture shows it (left under the stage line).
    m_x.click(match.x + 54, match.y + 131);
    Picture taken = changed(match, offer, "forms-match-taken.ppm", 1000);
    // The page draws its new state over a few frames: looked at until the button has gone.
    XPlayer::waitFor([&] {
        taken = m_x.picture(match);
        return !boxShows(taken, 6, 119, 102, 144);
    });
    EXPECT_FALSE(boxShows(taken, 6, 119, 102, 144)) << "the right taken: the button is gone";
    EXPECT_EQ(platform::os::waitExit(second, 90000), 0) << readAll(m_dir.file("forms-match.log"));
    m_running.erase(std::remove(m_running.begin(), m_running.end(), second), m_running.end());

    // 3. From a room, a short message to demo; then the side bar's community page.
    const std::string wait = "sleep 29000;sleep 29000;sleep 29000";
    const pid_t third = start(enter + "room 1001;wait-view 5;" + wait, "forms-send.log");
    ASSERT_TRUE(logCount("forms-send.log", "atrium script: wait-view done", 3)) << readAll(m_dir.file("forms-send.log"));
    const XPlayer::Area main = mainWindow();
    sideBarButton(main, 0);
    auto shortMessages = [](const std::string& t) { return t.size() > 12 && t.substr(t.size() - 12) == "的短消息"; };
    XPlayer::Area send;
    const Picture list = page(shortMessages, send, "forms-message.ppm");
    // The recipient's field, the text area and the button, where the picture shows them.
    clickField(send, list, 128, 129, "demo");
    clickField(send, m_x.picture(send), 180, 188, kMessage);
    const Picture typed = m_x.picture(send);
    writePpm(m_dir.file("forms-message-typed.ppm"), typed);
    m_x.click(send.x + 54, send.y + 249);
    // Counted for demo, not listed: a listed message is no longer new.
    EXPECT_TRUE(XPlayer::waitFor([&] {
        const std::string answer
            = web("POST", "/ZURuvuRudore/servlet/shortMsgCount.zr", "token=" + token("demo", "demo-pass1"));
        return answer.find("\r\n\r\n1\n") != std::string::npos;
    })) << "demo has the message";
    changed(send, typed, "forms-message-sent.ppm", 2000);
    m_x.key(XK_Escape);
    const size_t tokens = count(readAll(m_dir.file("forms-send.log")), "POST /login/token");
    sideBarButton(main, 2);
    // The community page's token was bought (and logged).
    ASSERT_TRUE(logCount("forms-send.log", "POST /login/token", tokens + 1)) << readAll(m_dir.file("forms-send.log"));
    stop(third);

    // 4. demo reads it in his short-message window.
    const pid_t fourth = start("wait-view 1;name demo;password demo-pass1;click login;wait-view 3;room 1001;wait-view 5;"
                               "wait-short-messages 1;" + wait, "forms-read.log");
    ASSERT_TRUE(logCount("forms-read.log", "atrium script: wait-short-messages done", 1)) << readAll(m_dir.file("forms-read.log"));
    sideBarButton(mainWindow(), 0);
    XPlayer::Area read;
    const Picture inbox = page(shortMessages, read, "forms-read.ppm");
    stop(fourth);

    // No log of the lobby holds a password.
    for (const char* log : {"forms-register.log", "forms-match.log", "forms-send.log", "forms-read.log"}) {
        SCOPED_TRACE(log);
        const std::string text = readAll(m_dir.file(log));
        EXPECT_EQ(text.find(kPassword), std::string::npos);
        EXPECT_EQ(text.find("demo-pass1"), std::string::npos);
        EXPECT_EQ(text.find("password="), std::string::npos);
    }
    // The message's line in demo's list, long where "没有短消息。" would be short.
    EXPECT_GT(inbox.count(200, 45, 400, 75, isDark), 100u);
}

}
