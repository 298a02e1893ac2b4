// The lobby as the whole-system tests start it: the shipped program's body
// with the scripted player of ATRIUM_TEST_SCRIPT working its views; with
// ATRIUM_MSGBOX=auto its message boxes answer their default unseen (the test
// builds of the game clients it starts read the same switch; the shipped
// programs read none).

#include "CuTestScript.h"
#include "LeakCheckNow.h"
#include "UnseenBoxes.h"

#include "atrium/app/LobbyMain.h"
#include "platform/gfx/WindowPresent.h"

#include <memory>

namespace {

class ScriptDriver : public CuLobbyDriver {
public:
    explicit ScriptDriver(std::vector<std::string> steps) : m_script(std::move(steps)) {}
    void attach(CuLobbyCore& core) override
    {
        m_script.attach(core);
        platform::gfx::keepComposedFrames(true); // the shot steps read the last composed picture
    }
    bool active() const override { return m_script.active(); }
    bool tick(CMainFrame& frame) override { return m_script.tick(frame) != CuTestScript::Failed; }

private:
    CuTestScript m_script;
};

}

int main(int argc, char** argv)
{
    testsupport::answerBoxesUnseenWhenAsked();
    std::unique_ptr<ScriptDriver> driver;
    if (auto steps = CuTestScript::stepsFromEnvironment(); !steps.empty())
        driver = std::make_unique<ScriptDriver>(std::move(steps));
    const int code = runLobby(argc, argv, driver.get());
    testsupport::checkLeaksNow();
    return code;
}
