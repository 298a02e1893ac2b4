#pragma once
// "AtriumConfig.xml", the lobby's configuration file, which the game clients
// read too: the lobby server's host and port, whether its connection is TLS
// and the CA file that verifies the server, the chat server's address, and
// the community web service's host and port.
//
//   <config>
//     <server><ip>lobby.example</ip><Port>1717</Port><tls>1</tls><caFile>ca.pem</caFile></server>
//     <chatSrv><ip>127.0.0.1</ip></chatSrv>
//     <webSrv><ip>lobby.example</ip><Port>8080</Port></webSrv>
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
    // The community web service (lobbyd serves it): without "webSrv/ip" the
    // lobby server's host, without a valid "webSrv/Port" 8080.
    CzString webServerIp{u"127.0.0.1"};
    uint16_t webServerPort = kDefaultWebPort;

    static AtriumConfig load(const char* path = kFileName);

    // The chat server as the game clients take it: "127.0.0.1" when the file did not load.
    CzString gameChatServerIp() const { return loaded ? chatServerIp : CzString(u"127.0.0.1"); }
};

}
