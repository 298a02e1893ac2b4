// The cost of one resource lookup with the game's two packages (base.zrr and
// the 14 MB mjsound.zrr of the mahjong voices), either of them the newest:
//   BM_OpenPerLookup   every package is opened and its directory read for
//                      each lookup, newest first, until one holds the entry
//   BM_PackageMgr      the package manager (directories kept in memory)
//   BM_AnchorMapFind   a plain hash-map find of the same names, with the
//                      entry's bytes appended to the same kind of stream
// Each looks up the same base entries in turn (models, textures, movies).

#include "SceneAssets.h"
#include "platform/storage/CompoundFile.h"
#include "toolkit/CuPackageFile.h"
#include "toolkit/CuPackageMgrImpl.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <unordered_map>

using NzFoundation::CzByteStream;
using NzFoundation::CzString;
namespace fs = std::filesystem;

namespace {

struct Packages {
    explicit Packages(bool voicesNewest)
    {
        dir = fs::temp_directory_path() / ("package_lookup_bench_" + std::to_string(voicesNewest));
        fs::remove_all(dir);
        assetgen::writeBasePackage(dir.string());
        assetgen::writeMahjongSoundPackage(dir.string());
        fs::path base = dir / "datafiles" / "base.zrr", voices = dir / "datafiles" / "mjsound.zrr";
        auto now = fs::file_time_type::clock::now();
        fs::last_write_time(voicesNewest ? base : voices, now - std::chrono::hours(1));
        fs::last_write_time(voicesNewest ? voices : base, now);
        manager.init(CzString((dir / "datafiles").string().c_str()), CzString(u"zrr"));

        platform::storage::CompoundReader reader;
        reader.open(base.string());
        reader.forEachStream([&](const std::vector<std::string>& storages, const std::string& stream,
                                 platform::storage::StreamRef ref) {
            std::string path;
            for (const std::string& s : storages)
                path += "/" + s;
            path += "/" + stream;
            names.push_back(path);
            std::string key;
            CuPackageFile::keyOf(path, key);
            reader.readStream(ref, anchor[key]);
        });
        for (const std::string& name : names)
            wideNames.emplace_back(name.c_str());
    }
    ~Packages() { fs::remove_all(dir); }

    fs::path dir;
    CuPackageMgrImpl manager;
    std::vector<std::string> names;
    std::vector<CzString> wideNames;
    std::unordered_map<std::string, std::vector<uint8_t>> anchor;
};

Packages& packages(bool voicesNewest)
{
    static Packages baseNewest(false), voices(true);
    return voicesNewest ? voices : baseNewest;
}

// The lookup as it was: each package opened anew, newest first.
bool openPerLookup(const std::vector<std::string>& table, const std::string& entryPath, CzByteStream& out)
{
    std::vector<std::string> storages;
    std::string stream;
    if (!CuPackageMgrImpl::splitEntryPath(entryPath, storages, stream))
        return false;
    for (const std::string& package : table) {
        platform::storage::CompoundReader reader;
        std::vector<uint8_t> bytes;
        if (reader.open(package) && reader.readStream(storages, stream, bytes)) {
            if (!bytes.empty())
                out.writeBytes(bytes.data(), bytes.size());
            return true;
        }
    }
    return false;
}

void BM_OpenPerLookup(benchmark::State& state)
{
    Packages& p = packages(state.range(0) != 0);
    size_t i = 0;
    for (auto _ : state) {
        CzByteStream out(4096);
        benchmark::DoNotOptimize(openPerLookup(p.manager.packages(), p.names[i++ % p.names.size()], out));
    }
}
BENCHMARK(BM_OpenPerLookup)->Arg(0)->Arg(1)->ArgNames({"voicesNewest"})->Unit(benchmark::kMicrosecond);

void BM_PackageMgr(benchmark::State& state)
{
    Packages& p = packages(state.range(0) != 0);
    size_t i = 0;
    for (auto _ : state) {
        CzByteStream out(4096);
        benchmark::DoNotOptimize(p.manager.getData(p.wideNames[i++ % p.wideNames.size()], out));
    }
}
BENCHMARK(BM_PackageMgr)->Arg(0)->Arg(1)->ArgNames({"voicesNewest"})->Unit(benchmark::kMicrosecond);

void BM_AnchorMapFind(benchmark::State& state)
{
    Packages& p = packages(false);
    std::vector<std::string> keys;
    for (const std::string& name : p.names) {
        keys.emplace_back();
        CuPackageFile::keyOf(name, keys.back());
    }
    size_t i = 0;
    for (auto _ : state) {
        CzByteStream out(4096);
        auto it = p.anchor.find(keys[i++ % keys.size()]);
        if (it != p.anchor.end() && !it->second.empty())
            out.writeBytes(it->second.data(), it->second.size());
        benchmark::DoNotOptimize(out.size());
    }
}
BENCHMARK(BM_AnchorMapFind)->Unit(benchmark::kMicrosecond);

}
