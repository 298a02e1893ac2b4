#pragma once
// Asks the update service whether the lobby, the updater or the location
// files are out of date, by comparing the service's "update.xml" of a folder
// with the local one. The service is named by "updater/srvconfig.xml"
// (srvconfig/updateSrv with ip, path and, here, an optional port; 80 when
// absent). An unreachable service, or one answering 404 or 403, is never
// outdated. The lobby hands an outdated folder to the updater program, which
// checks every file it fetches against the service's "update.xml".

#include <cstdint>
#include <string>

class CuUpdateCheck {
public:
    static constexpr int kTimeoutMs = 7000;

    // programFolder holds "update.xml", "LocationCfg/" and "updater/".
    explicit CuUpdateCheck(std::string programFolder) : m_folder(std::move(programFolder)) {}

    // True when "updater/srvconfig.xml" names a service (there is something to ask).
    bool loadServerConfig();
    // The service's version of a folder's "update.xml" ("" for the top).
    bool readRemoteVersion(const std::string& folder);
    bool readLocalVersion(const std::string& folder);
    // Whether the service has another version than the local one (a missing local file counts as outdated).
    bool isOutdated(const std::string& localFolder, const std::string& remoteFolder);
    // The same for the updater's own folder; a service file without a version counts as outdated.
    bool isUpdaterOutdated();

    // The body of the service's file at relPath (below the service's path
    // prefix), bytes as they came; false unless the service answered 200.
    bool fetchFile(const std::string& relPath, std::string& body);

    const std::string& remoteVersion() const { return m_remoteVersion; }
    const std::string& localVersion() const { return m_localVersion; }
    const std::string& host() const { return m_host; }
    uint16_t port() const { return m_port; }

private:
    // The response body of the service's file at path, or "" (also for 404 and 403 pages).
    std::string fetch(const std::string& path);
    static bool versionOf(const std::string& xml, std::string& out, bool fromFile);

    std::string m_folder;
    std::string m_host;
    std::string m_path;
    uint16_t m_port = 80;
    bool m_configured = false;
    std::string m_remoteVersion;
    std::string m_localVersion;
};
