#include "foundation/xml/AtriumConfig.h"

#include "foundation/xml/CzXmlTree.h"

#include <cstdlib>

namespace NzFoundation {

namespace {

bool isOn(const std::string& text)
{
    return text == "1" || text == "true" || text == "on" || text == "yes";
}

// A port outside 1..65535 (or not a number) gives 0.
uint16_t portOf(const std::string& text)
{
    char* end = nullptr;
    long value = std::strtol(text.c_str(), &end, 10);
    if (end == text.c_str() || value <= 0 || value > 65535)
        return 0;
    return static_cast<uint16_t>(value);
}

}

AtriumConfig AtriumConfig::load(const char* path)
{
    AtriumConfig config;
    CzXmlTree tree;
    if (!tree.load(path))
        return config;
    config.loaded = true;
    config.serverIp = tree.textAt("config/server/ip");
    CzXmlNodeList port = tree.getNodes("config/server/Port");
    config.serverPort = port.empty() ? 0 : portOf(port.getTextUtf8(0));
    CzXmlNodeList tls = tree.getNodes("config/server/tls");
    config.serverTls = !tls.empty() && isOn(tls.getTextUtf8(0));
    CzXmlNodeList ca = tree.getNodes("config/server/caFile");
    config.caFile = ca.empty() ? std::string() : ca.getTextUtf8(0);
    config.chatServerIp = tree.textAt("config/chatSrv/ip");
    CzString web = tree.textAt("config/webSrv/ip");
    if (!web.text().empty())
        config.webServerIp = web;
    else if (!config.serverIp.text().empty())
        config.webServerIp = config.serverIp;
    CzXmlNodeList webPort = tree.getNodes("config/webSrv/Port");
    if (!webPort.empty() && portOf(webPort.getTextUtf8(0)) != 0)
        config.webServerPort = portOf(webPort.getTextUtf8(0));
    return config;
}

}
