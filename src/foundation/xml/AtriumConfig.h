#pragma once
// "AtriumConfig.xml", the lobby's configuration file, which the game clients
// read too: the lobby server's host and port, whether its connection is TLS
// and the CA file that verifies the server, and the chat server's address.
//
//   <config>
//     <server><ip>lobby.example</ip><Port>1717</Port><tls>1</tls><caFile>ca.pem</caFile></server>
//     <chatSrv><ip>127.0.0.1</ip></chatSrv>
//     <web><ip>127.0.0.1</ip><Port>8080</Port></web>
//   </config>
//
// The file is only read. Values may also be attributes of the same names.

#include "foundation/core/CzString.h"

#include <cstdint>
#include <string>

namespace NzFoundation {

struct AtriumConfig {
    static constexpr const char* kFileName = "AtriumConfig.xml";
    static constexpr uint16_t kDefaultPort = 1717;
    static constexpr uint16_t kDefaultWebPort = 8080;

    bool loaded = false;
    // Without a file: 127.0.0.1, port 1717, no chat server. A file without a
    // port gives 0 (the lobby then never connects).
    CzString serverIp{u"127.0.0.1"};
    uint16_t serverPort = kDefaultPort;
    bool serverTls = false;
    std::string caFile; // UTF-8 path, relative to the current folder unless absolute
    CzString chatServerIp;
    // The community web server the pages come from; the lobby server's host
    // and port 8080 when the file names none.
    std::string webHost;
    uint16_t webPort = kDefaultWebPort;

    static AtriumConfig load(const char* path = kFileName);

    // The chat server as the game clients take it: "127.0.0.1" when the file did not load.
    CzString gameChatServerIp() const { return loaded ? chatServerIp : CzString(u"127.0.0.1"); }
};

}
