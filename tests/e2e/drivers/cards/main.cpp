// A card client as the whole-system tests start it: the shipped program's
// body (CARD_CLIENT_RUN from CARD_CLIENT_MAIN) with the table driven from the
// environment: ATRIUM_AUTOPLAY (not "0": ready by itself, turns handed to the
// take-over), ATRIUM_PAUSE_PERCENT (1 to 100: the table's own pauses at that
// share), ATRIUM_SHOT_DIR (the folder the table's pictures are written to),
// ATRIUM_MSGBOX=auto (every message box answers its default unseen) and
// ATRIUM_MSGBOX_GATE (a file: a question with Yes and No takes its default only
// once the file exists, as a player who answers when the server is back; other
// boxes as the test policy answers them; ATRIUM_MSGBOX_GATE_ANSWER=no: such a
// question is answered No, as the player who gives the table up);
// ATRIUM_TEST_START_HOLD (a file: while it exists, the client waits at its start);
// ATRIUM_TABLE_CHAT_PORT (the port of the test's own chat server, in place of 20000).

#include CARD_CLIENT_MAIN

#include "cardgame/client/CBaseDialog.h"
#include "cardgame/client/TablePauses.h"
#include "foundation/core/CzThread.h"
#include "platform/controls/MessageBox.h"
#include "toolkit/TableShots.h"
#include "LeakCheckNow.h"
#include "StartHold.h"
#include "UnseenBoxes.h"

#include <sys/stat.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

void gateQuestions(const std::string& file, bool answerNo)
{
    using platform::controls::MessageBox;
    MessageBox::setHandler([file, answerNo](const platform::controls::MessageBoxRequest& r) {
        const bool question = r.buttons.size() == 2 && r.buttons[0] == platform::controls::ResultYes;
        const auto end = std::chrono::steady_clock::now() + std::chrono::minutes(10);
        struct stat st;
        while (question && ::stat(file.c_str(), &st) != 0 && std::chrono::steady_clock::now() < end)
            NzFoundation::CzThread::sleep(20);
        const int answer = question && answerNo ? platform::controls::ResultNo : r.defaultAnswer;
        std::fprintf(stderr, "[MessageBox] %s: %s -> %s\n", r.caption.c_str(), r.text.c_str(),
                     MessageBox::answerName(answer));
        return answer;
    });
}

}

int main(int argc, char** argv)
{
    testsupport::answerBoxesUnseenWhenAsked();
    const char* autoplay = std::getenv("ATRIUM_AUTOPLAY");
    cardgame::CBaseDialog::requestAutoPilot(autoplay && *autoplay && std::string(autoplay) != "0");
    if (const char* percent = std::getenv("ATRIUM_PAUSE_PERCENT"))
        cardgame::setTablePausePercent(static_cast<uint32_t>(std::strtoul(percent, nullptr, 10)));
    if (const char* folder = std::getenv("ATRIUM_SHOT_DIR"))
        toolkit::TableShots::setDefaultFolder(folder);
    if (const char* gate = std::getenv("ATRIUM_MSGBOX_GATE")) {
        const char* answer = std::getenv("ATRIUM_MSGBOX_GATE_ANSWER");
        gateQuestions(gate, answer && std::string(answer) == "no");
    }
    if (const char* port = std::getenv("ATRIUM_TABLE_CHAT_PORT"))
        cardgame::CBaseDialog::setChatServerPort(static_cast<uint32_t>(std::strtoul(port, nullptr, 10)));
    testsupport::waitWhileStartHeld();
    const int code = CARD_CLIENT_RUN(argc, argv);
    testsupport::checkLeaksNow();
    return code;
}
