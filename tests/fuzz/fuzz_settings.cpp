// "settings.xml": whatever the file holds, reading keeps at most the value
// limit, every value read is written back and reads back the same, and
// opening a secret that was never sealed under our key fails cleanly.

#include "platform/settings/SecretBox.h"
#include "platform/settings/SettingsStore.h"

#include "FuzzSupport.h"

#include <string>

namespace {
std::string g_folder;
}

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    fuzz::quietLogs();
    g_folder = fuzz::scratchFolder("fuzz_settings");
    const std::string seed = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<settings>\n"
                             "  <value key=\"Software\\Orvane\\Login\" name=\"user0\" data=\"demo &amp; &#x0A;\"/>\n"
                             "  <secret key=\"Software\\Orvane\\Login\" name=\"pass0\" data=\"QUJDREVGR0hJSktMTU5PUFFSU1RVVldYWVo=\"/>\n"
                             "</settings>\n";
    fuzz::Seeds seeds;
    seeds.add(fuzz::Bytes(seed.begin(), seed.end()));
    fuzz::addSeeds(argc, argv, "fuzz_settings", seeds);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    platform::settings::SettingsStore store(g_folder);
    store.parse(std::string_view(reinterpret_cast<const char*>(data), size));
    if (store.valueCount() > platform::settings::SettingsStore::kMaxValues)
        __builtin_trap();
    std::u16string text;
    store.getText("Software\\Orvane\\Login", "user0", text);
    store.getSecret("Software\\Orvane\\Login", "pass0", text);
    const std::string written = store.toXml();
    platform::settings::SettingsStore again(g_folder);
    if (!again.parse(written) || again.valueCount() != store.valueCount() || again.toXml() != written)
        __builtin_trap();
    return 0;
}
