/*
 * Compares version texts from the service's and the local "update.xml" to decide whether a folder
 * needs renewing. The service's host, path and port are read from the configuration on first need
 * and kept. Remote files come through CzHttpCli, and versionOf() reads the version out of either a
 * downloaded text or a local file.
 */
#include "atrium/core/CuUpdateCheck.h"

#include "atrium/core/CzHttpCli.h"
#include "foundation/xml/CzXmlTree.h"

#include <cstdlib>

using NzFoundation::CzXmlTree;

bool CuUpdateCheck::loadServerConfig()
{
    CzXmlTree tree;
    if (!tree.load((m_folder + "/updater/srvconfig.xml").c_str()))
        return false;
    NzFoundation::CzXmlNodeList ip = tree.getNodes("srvconfig/updateSrv/ip");
    if (ip.empty())
        return false;
    m_host = ip.getTextUtf8(0);
    NzFoundation::CzXmlNodeList path = tree.getNodes("srvconfig/updateSrv/path");
    m_path = path.empty() ? std::string() : path.getTextUtf8(0);
    NzFoundation::CzXmlNodeList port = tree.getNodes("srvconfig/updateSrv/port");
    long p = port.empty() ? 80 : std::strtol(port.getTextUtf8(0).c_str(), nullptr, 10);
    // A port outside 1 to 65535, or text that is no number, falls back to 80: "8080" is kept,
    // while "70000" and "abc" become 80.
    m_port = p > 0 && p <= 65535 ? static_cast<uint16_t>(p) : 80;
    m_configured = !m_host.empty();
    return m_configured;
}

std::string CuUpdateCheck::fetch(const std::string& path)
{
    CzHttpCli http;
    NzFoundation::CzByteStream response = http.post(path, m_host, m_port, nullptr, kTimeoutMs);
    if (response.remaining() == 0)
        return std::string();
    // Reads up to the first zero byte, relying on the one CzHttpCli::post() appends. A refusal is
    // told by the words in the page, not by the status.
    std::string text(reinterpret_cast<const char*>(response.data() + response.readPos()));
    if (text.find("404 Not Found") != std::string::npos || text.find("403 Forbidden") != std::string::npos)
        return std::string();
    return text;
}

bool CuUpdateCheck::fetchFile(const std::string& relPath, std::string& body)
{
    body.clear();
    if (!m_configured && !loadServerConfig())
        return false;
    CzHttpCli http;
    NzFoundation::CzByteStream response = http.post(m_path + "/" + relPath, m_host, m_port, nullptr, kTimeoutMs);
    // A failed request leaves the status at 0. An empty file answered with 200 still succeeds, as
    // the appended zero byte remains to be counted.
    if (http.status() != 200 || response.remaining() == 0)
        return false;
    // The stream ends with the zero byte the client appends.
    body.assign(reinterpret_cast<const char*>(response.data() + response.readPos()), response.remaining() - 1);
    return true;
}

bool CuUpdateCheck::versionOf(const std::string& xmlOrPath, std::string& out, bool fromFile)
{
    CzXmlTree tree;
    if (!(fromFile ? tree.load(xmlOrPath.c_str()) : tree.build(xmlOrPath.c_str())))
        return false;
    // The first version node counts. Without one, out is left as it was, which is why the callers
    // below clear theirs or start with an empty string.
    NzFoundation::CzXmlNodeList version = tree.getNodes("update/version");
    if (version.empty())
        return false;
    out = version.getTextUtf8(0);
    return true;
}

bool CuUpdateCheck::readRemoteVersion(const std::string& folder)
{
    m_remoteVersion.clear();
    // Needs m_path, so the configuration must be loaded first; isOutdated() sees to that. With
    // path "/lobby" and folder "LocationCfg" this asks for "/lobby/LocationCfg/update.xml".
    const std::string path = folder.empty() ? m_path + "/update.xml" : m_path + "/" + folder + "/update.xml";
    const std::string text = fetch(path);
    return !text.empty() && versionOf(text, m_remoteVersion, false);
}

bool CuUpdateCheck::readLocalVersion(const std::string& folder)
{
    m_localVersion.clear();
    const std::string file = folder.empty() ? m_folder + "/update.xml" : m_folder + "/" + folder + "/update.xml";
    return versionOf(file, m_localVersion, true);
}

bool CuUpdateCheck::isOutdated(const std::string& localFolder, const std::string& remoteFolder)
{
    if (!m_configured && !loadServerConfig())
        return false;
    // The service is asked before the local file is looked at, so a missing local file counts only
    // when the service has a version to offer.
    if (!readRemoteVersion(remoteFolder))
        return false;
    if (!readLocalVersion(localFolder))
        return true;
    // Any difference counts, not just a newer version: local "1.10" against remote "1.9" is
    // outdated.
    return m_localVersion != m_remoteVersion;
}

bool CuUpdateCheck::isUpdaterOutdated()
{
    if (!m_configured && !loadServerConfig())
        return false;
    const std::string text = fetch(m_path + "/updater/update.xml");
    // Parsed here instead of through readRemoteVersion(), which returns false both for an
    // unreadable file and for one without a version; here the two lead to opposite answers.
    CzXmlTree tree;
    if (text.empty() || !tree.build(text.c_str()))
        return false;
    NzFoundation::CzXmlNodeList version = tree.getNodes("update/version");
    if (version.empty())
        return true;
    std::string remote = version.getTextUtf8(0);
    std::string local;
    if (!versionOf(m_folder + "/updater/update.xml", local, true))
        return true;
    return local != remote;
}
