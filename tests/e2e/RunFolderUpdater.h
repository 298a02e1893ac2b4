#pragma once
// The updater files of a run folder as scripts/start leaves them: the updater
// program (ZRUPDATE_PATH) and its server file naming the web service on
// webPort, or naming none (webPort 0: nothing to compare with).
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

namespace e2e {

inline void installUpdater(const std::filesystem::path& runFolder, uint16_t webPort)
{
    std::filesystem::create_directories(runFolder / "updater");
    std::error_code ec;
    std::filesystem::remove(runFolder / "updater" / "ZRUpdate", ec);
    std::filesystem::copy_file(ZRUPDATE_PATH, runFolder / "updater" / "ZRUpdate", ec);
    ASSERT_FALSE(ec) << ec.message();
    std::ofstream(runFolder / "updater" / "srvconfig.xml", std::ios::trunc)
        << (webPort == 0 ? std::string("<srvconfig/>\n")
                         : "<srvconfig><updateSrv><ip>127.0.0.1</ip><path>/update</path><port>"
                               + std::to_string(webPort) + "</port></updateSrv></srvconfig>\n");
}

}
