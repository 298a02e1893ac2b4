// The resource package reader: an input is written to a file of this process
// and opened as a package; every storage is listed and every stream read by
// name, then the package is indexed and every stream read by its place, as
// the package manager does when it opens a package.

#include "FuzzSupport.h"

#include "platform/storage/CompoundFile.h"

#include <cstdlib>
#include <string>
#include <unistd.h>

namespace {

std::string g_path;

void readAll(const platform::storage::CompoundReader& package, std::vector<std::string>& storages, int depth)
{
    std::vector<std::string> names;
    if (depth > 8 || !package.list(storages, names))
        return;
    for (size_t i = 0; i < names.size() && i < 256; ++i) {
        std::vector<uint8_t> bytes;
        if (!package.readStream(storages, names[i], bytes)) {
            storages.push_back(names[i]);
            readAll(package, storages, depth + 1);
            storages.pop_back();
        }
    }
}

}

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    fuzz::quietLogs();
    const char* tmp = std::getenv("TMPDIR");
    g_path = std::string(tmp && *tmp ? tmp : "/tmp") + "/fuzz_package_" + std::to_string(::getpid()) + ".zrr";
    // A small package of two storages and three streams.
    platform::storage::CompoundWriter writer;
    writer.addStream("/flex/common/HistoryRecords.swf", {'a', 't', 'r', 'i', 'u', 'm'});
    writer.addStream("/Textures/felt.dds", std::vector<uint8_t>(300, 0x5A));
    writer.addStream("AtriumConfig.xml", {'<', 'a', '/', '>'});
    fuzz::Seeds seeds;
    if (writer.commit(g_path)) {
        std::FILE* f = std::fopen(g_path.c_str(), "rb");
        fuzz::Bytes bytes;
        for (int c; f && (c = std::fgetc(f)) != EOF;)
            bytes.push_back(static_cast<uint8_t>(c));
        if (f)
            std::fclose(f);
        seeds.add(bytes);
    }
    std::atexit([] { ::unlink(g_path.c_str()); });
    fuzz::addSeeds(argc, argv, "fuzz_package", seeds);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::writeFile(g_path, fuzz::Bytes(data, data + size));
    platform::storage::CompoundReader package;
    if (package.open(g_path)) {
        std::vector<std::string> storages;
        readAll(package, storages, 0);
        std::vector<platform::storage::StreamRef> refs;
        package.forEachStream([&](const std::vector<std::string>&, const std::string&, platform::storage::StreamRef ref) {
            refs.push_back(ref);
        });
        for (size_t i = 0; i < refs.size() && i < 1024; ++i) {
            std::vector<uint8_t> bytes;
            package.readStream(refs[i], bytes);
        }
    }
    return 0;
}
