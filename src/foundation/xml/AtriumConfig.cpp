/*
 * Fills an AtriumConfig from the XML file by looking up fixed paths in a CzXmlTree. A file that
 * cannot be opened or parsed returns the built-in defaults with loaded false. Once it has parsed,
 * an absent element clears its setting instead of keeping the default, except for webPort.
 */
#include "foundation/xml/AtriumConfig.h"

#include "foundation/xml/CzXmlTree.h"

#include <cstdlib>

namespace NzFoundation {

namespace {

bool isOn(const std::string& text)
{
    // The match is exact and case-sensitive: "True" counts as off.
    return text == "1" || text == "true" || text == "on" || text == "yes";
}

// A port outside 1..65535 (or not a number) gives 0.
uint16_t portOf(const std::string& text)
{
    char* end = nullptr;
    long value = std::strtol(text.c_str(), &end, 10);
    // end stays at the start when no digits were read. Trailing text is ignored, so "1717x" gives
    // 1717.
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
    CzXmlNodeList webIp = tree.getNodes("config/web/ip");
    config.webHost = webIp.empty() ? std::string() : webIp.getTextUtf8(0);
    // The default port stays only when the element is absent; one that is present but out of range
    // gives 0.
    if (CzXmlNodeList webPort = tree.getNodes("config/web/Port"); !webPort.empty())
        config.webPort = portOf(webPort.getTextUtf8(0));
    return config;
}

}
