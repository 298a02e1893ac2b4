// Arbitrary bytes arrive on a channel in pieces: every frame is taken out of the
// receive queue and every command decoded. A decoded command, written again and
// read back, must give the same bytes.
//
// At start-up a seed corpus (one valid frame per shared command) and a dictionary
// of the class ids are written next to the executable and added to the command
// line, so that even a short run gets past the class-id lookup.

#include "foundation/commands/CmUserInfoOp.h"
#include "foundation/commands/CommonCommands.h"
#include "foundation/core/CzLog.h"
#include "foundation/messaging/CzByteQueue.h"
#include "foundation/messaging/CzMessage.h"

#include "platform/os/Process.h"

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace {

bool setUp()
{
    registerCommonCommands();
    NzFoundation::CzLog::instance().setMode(NzFoundation::CzLogMode::Nothing);
    return true;
}

std::vector<uint8_t> frameOf(std::vector<NzMessaging::CzCommand*> commands)
{
    NzMessaging::CzMessage m;
    m.userId = 300;
    for (auto* c : commands)
        m.setCommand(*c);
    NzFoundation::CzByteStream out(0);
    m.encode(out);
    return std::vector<uint8_t>(out.data(), out.data() + out.size());
}

void writeFile(const std::string& path, const std::vector<uint8_t>& bytes)
{
    if (std::FILE* f = std::fopen(path.c_str(), "wb")) {
        std::fwrite(bytes.data(), 1, bytes.size(), f);
        std::fclose(f);
    }
}

// Seeds: each frame starts with the byte that picks the piece size.
std::string writeSeeds()
{
    using NzFoundation::CzString;
    std::string dir = platform::os::moduleFolder() + "/fuzz_frames_seeds";
    ::mkdir(dir.c_str(), 0700);
    CmJoinGameCmd join;
    join.m_nChairId = 120003;
    join.m_checkString = CzString(u"ticket");
    CmJoinGameCmdOp op;
    op.m_seats[1] = 300;
    CmSrvInfo srv;
    srv.m_ticket = CzString(u"t");
    CmUserInfo info;
    CmUserInfoOp infoOp;
    infoOp.m_mask = 0x3F;
    infoOp.m_itemCount = 2;
    infoOp.m_nikeName = CzString(u"\u738B");
    CmThrownMsg thrown;
    thrown.text1 = CzString(u"\u4E2D");
    CmUserLeaveThisTable leave;
    CmNeedReconnect reconnect;
    CmQuitGame quit;
    CmChatEnterRoom enter;
    CmChatExitTable exitTable;
    CmChat chat;
    chat.m_text = CzString(u"\u5927\u5BB6\u597D");
    CmChatError chatError;
    CmSlangMsgCmd slang;
    std::vector<NzMessaging::CzCommand*> all = {&join, &op, &srv, &info, &infoOp, &thrown, &leave, &reconnect,
                                                &quit, &enter, &exitTable, &chat, &chatError, &slang};
    std::string dict;
    int n = 0;
    for (auto* c : all) {
        std::vector<uint8_t> seed = frameOf({c});
        seed.insert(seed.begin(), 63);
        writeFile(dir + "/seed" + std::to_string(n++), seed);
        char entry[64];
        uint32_t id = c->getClassId();
        std::snprintf(entry, sizeof entry, "\"\\x%02X\\x%02X\\x%02X\\x%02X\"\n", id & 0xFF, (id >> 8) & 0xFF,
                      (id >> 16) & 0xFF, id >> 24);
        dict += entry;
    }
    std::vector<uint8_t> several = frameOf({&srv, &join, &chat, &quit});
    several.insert(several.begin(), 5);
    writeFile(dir + "/seed_several", several);
    dict += "\"\\xAB\\x01\"\n\"\\xDE\"\n";
    std::string dictPath = platform::os::moduleFolder() + "/fuzz_frames.dict";
    writeFile(dictPath, std::vector<uint8_t>(dict.begin(), dict.end()));
    return dir + "\n" + dictPath;
}

void checkRoundTrip(NzMessaging::CzCommand& command)
{
    NzMessaging::CzMessage again;
    again.setCommand(command);
    NzFoundation::CzByteStream first = again.body.clone();
    NzMessaging::CzCommandPtr reread = again.takeCommand();
    if (!reread)
        __builtin_trap();
    NzMessaging::CzMessage second;
    second.setCommand(*reread);
    if (second.body.size() != first.size() || std::memcmp(second.body.data(), first.data(), first.size()) != 0)
        __builtin_trap();
}

}

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    setUp();
    // Only when fuzzing into corpus folders (not when re-running single inputs).
    for (int i = 1; i < *argc; ++i) {
        struct stat st {};
        if ((*argv)[i][0] != '-' && (::stat((*argv)[i], &st) != 0 || !S_ISDIR(st.st_mode)))
            return 0;
    }
    std::string paths = writeSeeds();
    static std::string seeds = paths.substr(0, paths.find('\n'));
    static std::string dict = "-dict=" + paths.substr(paths.find('\n') + 1);
    static std::vector<char*> args;
    args.assign(*argv, *argv + *argc);
    args.push_back(dict.data());
    bool hasCorpus = false;
    for (int i = 1; i < *argc; ++i)
        hasCorpus = hasCorpus || (*argv)[i][0] != '-';
    if (hasCorpus) // the first corpus folder receives new inputs; the seeds are read only
        args.push_back(seeds.data());
    args.push_back(nullptr);
    *argc = static_cast<int>(args.size()) - 1;
    *argv = args.data();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    // The first byte chooses the size of the pieces the rest arrives in.
    const size_t piece = 1 + data[0] % 64;
    ++data, --size;

    NzMessaging::CzByteQueue queue;
    NzMessaging::CzMessage message;
    for (size_t pos = 0; pos < size; pos += piece) {
        queue.append(data + pos, size - pos < piece ? size - pos : piece);
        int r;
        while ((r = NzMessaging::takeFrame(queue, message)) == 0) {
            while (NzMessaging::CzCommandPtr command = message.takeCommand())
                checkRoundTrip(*command);
        }
        if (r != -6)
            return 0; // the owner would close the channel here
    }
    return 0;
}
