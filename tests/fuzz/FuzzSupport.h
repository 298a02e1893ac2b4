#pragma once
// What the fuzz targets share: quiet logs, the seed corpus and dictionary a
// target writes beside itself at start-up (never kept in the repository), and
// the frame stream that every command target feeds its input through.
//
// Input of a command target: the first byte chooses the size of the pieces the
// rest arrives in; the rest is a stream of frames. Every frame is taken out of
// the receive queue and every command decoded; a decoded command, written again
// and read back, must give the same bytes.

#include "foundation/core/CzClassRegistry.h"
#include "foundation/core/CzLog.h"
#include "foundation/messaging/CzByteQueue.h"
#include "foundation/messaging/CzMessage.h"

#include "platform/os/Net.h"
#include "platform/os/Process.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <chrono>
#include <cstring>
#include <initializer_list>
#include <string>
#include <string_view>
#include <sys/socket.h>
#include <sys/stat.h>
#include <vector>

namespace fuzz {

using Bytes = std::vector<uint8_t>;

inline void quietLogs() { NzFoundation::CzLog::instance().setMode(NzFoundation::CzLogMode::Nothing); }

inline Bytes frameOf(const std::vector<NzMessaging::CzCommand*>& commands, uint32_t userId = 300)
{
    NzMessaging::CzMessage m;
    m.userId = userId;
    for (auto* c : commands)
        m.setCommand(*c);
    NzFoundation::CzByteStream out(0);
    m.encode(out);
    return Bytes(out.data(), out.data() + out.size());
}

// A frame of one command of the registered class with its default fields;
// empty when no such class is registered.
inline Bytes defaultFrame(const char* className)
{
    auto& registry = NzFoundation::CzClassRegistry::instance();
    const uint32_t id = NzFoundation::classNameCrc(className);
    NzFoundation::CzObject* object = registry.takeInstance(id);
    if (!object)
        return {};
    Bytes frame = frameOf({static_cast<NzMessaging::CzCommand*>(object)});
    registry.giveBack(id, object);
    return frame;
}

// Seeds and dictionary entries of a target.
struct Seeds {
    std::vector<Bytes> inputs;
    std::string dict;

    void add(Bytes input) { inputs.push_back(std::move(input)); }
    void addText(std::string_view text) { add(Bytes(text.begin(), text.end())); }
    // A command target's input: the piece-size byte, then frames.
    void addFrames(const Bytes& frames, uint8_t piece = 63)
    {
        Bytes input{piece};
        input.insert(input.end(), frames.begin(), frames.end());
        add(std::move(input));
    }
    void addToken(const Bytes& token)
    {
        dict += '"';
        for (uint8_t b : token) {
            char hex[8];
            std::snprintf(hex, sizeof hex, "\\x%02X", b);
            dict += hex;
        }
        dict += "\"\n";
    }
    void addTextTokens(std::initializer_list<std::string_view> tokens)
    {
        for (std::string_view t : tokens)
            addToken(Bytes(t.begin(), t.end()));
    }
    // A default frame of the class, and its class id as a dictionary token.
    void addClass(const char* name)
    {
        Bytes frame = defaultFrame(name);
        if (frame.empty())
            return;
        addFrames(frame);
        const uint32_t id = NzFoundation::classNameCrc(name);
        addToken({uint8_t(id), uint8_t(id >> 8), uint8_t(id >> 16), uint8_t(id >> 24)});
    }
    void addClasses(std::initializer_list<const char*> classNames)
    {
        for (const char* name : classNames)
            addClass(name);
    }
};

// A folder of the target's own for the files it writes per input: in memory
// where there is a memory file system, else in /tmp; removed at exit.
inline std::string scratchFolder(const std::string& name)
{
    static std::string folder;
    std::string memory = "/dev/shm/" + name + "_XXXXXX", disk = "/tmp/" + name + "_XXXXXX";
    if (::mkdtemp(memory.data()))
        folder = memory;
    else if (::mkdtemp(disk.data()))
        folder = disk;
    std::atexit([] {
        std::error_code ignored;
        std::filesystem::remove_all(folder, ignored);
    });
    return folder;
}

inline void writeFile(const std::string& path, const Bytes& bytes)
{
    if (std::FILE* f = std::fopen(path.c_str(), "wb")) {
        std::fwrite(bytes.data(), 1, bytes.size(), f);
        std::fclose(f);
    }
}

// For LLVMFuzzerInitialize: when the target fuzzes into corpus folders (not
// when it re-runs single inputs), writes the seeds into "<name>_seeds" and the
// dictionary into "<name>.dict" beside the executable and adds both to the
// command line; the first corpus folder given still receives what is found.
inline void addSeeds(int* argc, char*** argv, const std::string& name, const Seeds& seeds)
{
    bool hasCorpus = false;
    for (int i = 1; i < *argc; ++i) {
        struct stat st {};
        if ((*argv)[i][0] == '-')
            continue;
        if (::stat((*argv)[i], &st) != 0 || !S_ISDIR(st.st_mode))
            return;
        hasCorpus = true;
    }
    const std::string dir = platform::os::moduleFolder() + "/" + name + "_seeds";
    ::mkdir(dir.c_str(), 0700);
    for (size_t i = 0; i < seeds.inputs.size(); ++i)
        writeFile(dir + "/seed" + std::to_string(i), seeds.inputs[i]);
    static std::string seedDir, dictArg;
    static std::vector<char*> args;
    seedDir = dir;
    args.assign(*argv, *argv + *argc);
    if (!seeds.dict.empty()) {
        const std::string dictPath = platform::os::moduleFolder() + "/" + name + ".dict";
        writeFile(dictPath, Bytes(seeds.dict.begin(), seeds.dict.end()));
        dictArg = "-dict=" + dictPath;
        args.push_back(dictArg.data());
    }
    if (hasCorpus)
        args.push_back(seedDir.data());
    args.push_back(nullptr);
    *argc = static_cast<int>(args.size()) - 1;
    *argv = args.data();
}

// Writing a decoded command again and reading that back gives the same bytes.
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

// The frame stream of a command target (see the top of this file).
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

// A server target's input, sent on a fresh loopback connection to port: the
// first byte chooses the size of the pieces the rest is sent in; then the
// sending side is shut and what the server answers is read until it closes
// the connection (or a second passes).
inline void sendToServer(uint16_t port, const uint8_t* data, size_t size)
{
    namespace net = platform::net;
    if (size == 0)
        return;
    const size_t piece = 1 + data[0] % 64;
    ++data, --size;
    int fd = net::createTcpSocket();
    if (fd < 0 || net::connectIPv4(fd, net::loopbackAddress(), port).status != net::IoStatus::Done) {
        net::closeSocket(fd);
        return;
    }
    uint8_t answer[65536];
    for (size_t pos = 0; pos < size; pos += piece) {
        const size_t n = size - pos < piece ? size - pos : piece;
        if (net::sendSome(fd, data + pos, n).status != net::IoStatus::Done)
            break;
        while (net::pendingBytes(fd) > 0 && net::recvSome(fd, answer, sizeof answer).status == net::IoStatus::Done) {
        }
    }
    ::shutdown(fd, SHUT_WR); // the server sees the end of the input
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(1);
    while (std::chrono::steady_clock::now() < deadline && net::waitReadable(fd, 100))
        if (net::recvSome(fd, answer, sizeof answer).status != net::IoStatus::Done)
            break;
    net::closeSocket(fd);
}

}
