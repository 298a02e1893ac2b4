// The community web service's answer to the short-message count as the lobby
// reads it: a count line and a session line, anything else refused. A session
// the lobby keeps must be plain letters and digits (it goes back in a form).

#include "atrium/core/CuShortMsgCounter.h"

#include "FuzzSupport.h"

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    fuzz::quietLogs();
    fuzz::Seeds corpus;
    for (std::string s : {"3\nabcDEF123\n", "0\n", "12\nxyz", "x\n", "1\nab cd\n"})
        corpus.add(fuzz::Bytes(s.begin(), s.end()));
    fuzz::addSeeds(argc, argv, "fuzz_short_msg_count", corpus);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string body(reinterpret_cast<const char*>(data), size);
    if (auto answer = CuShortMsgCounter::parseAnswer(body)) {
        for (char c : answer->session)
            if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z')))
                __builtin_trap();
        if (answer->session.size() > 128)
            __builtin_trap();
    }
    return 0;
}
