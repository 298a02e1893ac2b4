// The release file list ("update.xml") the updater reads from the update
// service: whatever it accepts names only files below its folder, with a
// size and a full hash, and reads back the same when written again.

#include "FuzzSupport.h"

#include "updater/UpdateManifest.h"

#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    fuzz::quietLogs();
    fuzz::Seeds seeds;
    seeds.addText("<?xml version=\"1.0\"?><update><version>1.0.4</version></update>");
    seeds.addText("<update><version>2</version><files><file><path>LocationCfg/a.xml</path><size>3</size><sha256>"
                  "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad</sha256></file></files></update>");
    seeds.addTextTokens({"<file>", "<path>", "</path>", "<size>", "<sha256>", "../", "/", "\\", "&amp;", "<files>"});
    fuzz::addSeeds(argc, argv, "fuzz_update_manifest", seeds);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string text(reinterpret_cast<const char*>(data), size);
    updater::UpdateManifest m;
    if (!updater::parseUpdateManifest(text, m))
        return 0;
    for (const updater::UpdateFile& f : m.files)
        if (!updater::isConfinedPath(f.path) || f.sha256.size() != 64)
            std::abort();
    updater::UpdateManifest again;
    if (!updater::parseUpdateManifest(updater::writeUpdateManifest(m), again) || again.files.size() != m.files.size())
        std::abort();
    for (size_t i = 0; i < m.files.size(); ++i)
        if (again.files[i].path != m.files[i].path || again.files[i].size != m.files[i].size)
            std::abort();
    return 0;
}
