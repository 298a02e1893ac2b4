// The chat server's read path: each input goes to a chatd holding the seat
// ticket key, running in this process, over a fresh loopback connection:
// frame extraction, command decoding, the ticket check of the enter commands
// and the relay of lines. The seeds enter a table with a valid ticket.

#include "FuzzSupport.h"

#include "foundation/commands/CommonCommands.h"
#include "servers/chatd/ChatServer.h"

#include <ctime>
#include <thread>

namespace {

chatd::ChatServer* g_server = nullptr;

servers::TicketKey fuzzKey()
{
    uint8_t bytes[servers::TicketKey::kSize];
    for (size_t i = 0; i < sizeof bytes; ++i)
        bytes[i] = static_cast<uint8_t>(5 * i + 3);
    return servers::TicketKey::fromBytes(bytes);
}

}

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    fuzz::quietLogs();
    registerCommonCommands();
    chatd::ChatConfig config;
    config.port = 0;
    config.quiet = true;
    // The server lives as long as the process: its loop thread never stops.
    g_server = new chatd::ChatServer(config, fuzzKey());
    if (!g_server->listen())
        __builtin_trap();
    std::thread([] { g_server->run(); }).detach();

    fuzz::Seeds seeds;
    const uint64_t later = static_cast<uint64_t>(std::time(nullptr)) + 10 * 365 * 86400;
    CmChatEnterTable enter;
    enter.m_first = 12;
    enter.m_second = 3;
    enter.m_ticket = NzFoundation::CzString(fuzzKey().sign({101, 12 * 10000 + 3, later}).c_str());
    CmChat line;
    line.m_words[0] = 101;
    line.m_words[1] = 12;
    line.m_words[2] = 3;
    line.m_name = NzFoundation::CzString(u"\u5C0F\u660E");
    line.m_text = NzFoundation::CzString(u"\u4F60\u597D");
    CmChatExitTable exitTable;
    seeds.addFrames(fuzz::frameOf({&enter, &line}, 101));
    seeds.addFrames(fuzz::frameOf({&enter, &line, &exitTable}, 101), 11);
    seeds.addClasses({"CmChatEnterRoom", "CmChatExitRoom", "CmChatEnterTable", "CmChatExitTable", "CmChat"});
    fuzz::addSeeds(argc, argv, "fuzz_chatd", seeds);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::sendToServer(g_server->port(), data, size);
    return 0;
}
