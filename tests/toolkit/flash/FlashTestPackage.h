/*
 * The constructor writes a package file of movie descriptors into a fresh temporary folder and
 * starts the package manager on that folder, leaving the outcome in ok, which tests assert before
 * they load a movie. The destructor removes the folder with everything in it.
 */
#pragma once
// A resource package holding the movie descriptors the tests load, made in a
// folder of its own and given to the package manager.

#include "platform/movie/MovieHost.h"
#include "platform/storage/CompoundFile.h"
#include "toolkit/IuPackageMgr.h"

#include <filesystem>
#include <random>
#include <string>

class FlashTestPackage {
public:
    FlashTestPackage()
    {
        // The random suffix keeps test processes that run side by side from sharing a folder and
        // removing each other's package.
        dir = std::filesystem::temp_directory_path() / ("flash_" + std::to_string(std::random_device{}()));
        std::filesystem::create_directories(dir / "datafiles");
        platform::storage::CompoundWriter writer;
        auto add = [&](const std::string& path, const std::string& text) {
            writer.addStream(path, std::vector<uint8_t>(text.begin(), text.end()));
        };
        add("/flex/common/HistoryRecords.swf", platform::movie::MovieHost::makeDescriptor("HistoryRecords.swf"));
        add("/flex/common/ZRSetResult.swf", platform::movie::MovieHost::makeDescriptor("ZRSetResult.swf"));
        add("/flex/fx/burst.swf", platform::movie::MovieHost::makeDescriptor("effect", 400));
        add("/flex/fx/long_burst.swf", platform::movie::MovieHost::makeDescriptor("effect", 1500));
        add("/flex/common/clock.swf", platform::movie::MovieHost::makeDescriptor("clock.swf"));
        // The manager is started only if the package was written; otherwise ok stays false.
        ok = writer.commit((dir / "datafiles" / "test.zrr").string()) &&
             getPackageMgr()->init(NzFoundation::CzString((dir / "datafiles").string().c_str()),
                                   NzFoundation::CzString(u"zrr"));
    }
    ~FlashTestPackage() { std::filesystem::remove_all(dir); }

    std::filesystem::path dir;
    bool ok = false;
};
