#pragma once
// Shared pieces of the fuzz targets: seed and dictionary files written at
// start-up and added to the command line, and, for the command decoders, the
// frame stream fed in pieces with a round-trip check of every decoded command.

#include "foundation/messaging/CzByteQueue.h"
#include "foundation/messaging/CzMessage.h"

#include "platform/os/Process.h"

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace fuzzsupport {

inline void writeFile(const std::string& path, const std::vector<uint8_t>& bytes)
{
    if (std::FILE* f = std::fopen(path.c_str(), "wb")) {
        std::fwrite(bytes.data(), 1, bytes.size(), f);
        std::fclose(f);
    }
}

// A folder beside the executable for a target's seeds.
inline std::string seedFolder(const std::string& target)
{
    std::string dir = platform::os::moduleFolder() + "/" + target + "_seeds";
    ::mkdir(dir.c_str(), 0700);
    return dir;
}

// A dictionary line for a class id as it stands on the wire.
inline std::string classIdEntry(uint32_t id)
{
    char entry[64];
    std::snprintf(entry, sizeof entry, "\"\\x%02X\\x%02X\\x%02X\\x%02X\"\n", id & 0xFF, (id >> 8) & 0xFF,
                  (id >> 16) & 0xFF, id >> 24);
    return entry;
}

// Adds the dictionary and the seed folder (read only; the first corpus folder
// receives new inputs) to the command line. Only when fuzzing into corpus
// folders: re-running single inputs keeps its arguments.
inline void addSeedsToCommandLine(int* argc, char*** argv, const std::string& seeds, const std::string& dictPath)
{
    for (int i = 1; i < *argc; ++i) {
        struct stat st {};
        if ((*argv)[i][0] != '-' && (::stat((*argv)[i], &st) != 0 || !S_ISDIR(st.st_mode)))
            return;
    }
    static std::string seedArg;
    static std::string dictArg;
    static std::vector<char*> args;
    seedArg = seeds;
    dictArg = "-dict=" + dictPath;
    args.assign(*argv, *argv + *argc);
    if (!dictPath.empty())
        args.push_back(dictArg.data());
    bool hasCorpus = false;
    for (int i = 1; i < *argc; ++i)
        hasCorpus = hasCorpus || (*argv)[i][0] != '-';
    if (hasCorpus)
        args.push_back(seedArg.data());
    args.push_back(nullptr);
    *argc = static_cast<int>(args.size()) - 1;
    *argv = args.data();
}

inline std::vector<uint8_t> frameOf(const std::vector<NzMessaging::CzCommand*>& commands)
{
    NzMessaging::CzMessage m;
    m.userId = 300;
    for (auto* c : commands)
        m.setCommand(*c);
    NzFoundation::CzByteStream out(0);
    m.encode(out);
    return std::vector<uint8_t>(out.data(), out.data() + out.size());
}

// A decoded command, written again and read back, gives the same bytes.
inline void checkRoundTrip(NzMessaging::CzCommand& command)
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

// The first byte chooses the size of the pieces in which the rest arrives;
// every frame is taken out of the receive queue and every command decoded.
inline void feedFrames(const uint8_t* data, size_t size)
{
    if (size == 0)
        return;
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
            return; // the owner would close the channel here
    }
}

// Writes one seed per command (a frame behind the piece-size byte) and a
// dictionary of their class ids; returns the dictionary's path.
inline std::string writeCommandSeeds(const std::string& target, const std::vector<NzMessaging::CzCommand*>& all,
                                     const std::string& seeds)
{
    std::string dict;
    int n = 0;
    for (auto* c : all) {
        std::vector<uint8_t> seed = frameOf({c});
        seed.insert(seed.begin(), 63);
        writeFile(seeds + "/seed" + std::to_string(n++), seed);
        dict += classIdEntry(c->getClassId());
    }
    dict += "\"\\xAB\\x01\"\n\"\\xDE\"\n";
    std::string dictPath = platform::os::moduleFolder() + "/" + target + ".dict";
    writeFile(dictPath, std::vector<uint8_t>(dict.begin(), dict.end()));
    return dictPath;
}

}
