/*
 * Decides whether the lobby may start, must exit with a message or must hand over to the updater.
 * The steps run in a fixed order: take the instance lock, pick up the launch parameter, rewrite
 * the parameter file, check that the updater is there, then compare versions. The first step that
 * rules out a normal start fills the result and returns. The lock travels in that result, so the
 * caller gives it back through releaseLobbyStart.
 */
#include "atrium/core/LobbyStartup.h"

#include "atrium/core/CuHallContext.h"
#include "atrium/core/CuUpdateCheck.h"
#include "atrium/core/CuUpdater.h"
#include "foundation/core/CzByteStream.h"
#include "foundation/core/CzFile.h"
#include "platform/os/FileWrite.h"
#include "platform/os/Process.h"

#include <fstream>
#include <iterator>

using NzFoundation::CzString;

bool writeLaunchParameterFile(const std::string& path, const std::string& programFolder,
                              const std::string& commandLine)
{
    std::string folder = programFolder;
    // Trailing separators of either kind are dropped, but the last character stays, so "/" remains
    // "/".
    while (folder.size() > 1 && (folder.back() == '/' || folder.back() == '\\'))
        folder.pop_back();
    std::string text = "[PATH]\r\n" + folder;
    if (!commandLine.empty())
        text += "\r\n[PARAM]\r\nDOMAIN=" + commandLine;
    text.push_back('\0');

    return platform::os::replaceFile(path, text, 0600);
}

std::string launchParameter(const std::string& commandLine, const std::string& path)
{
    if (!commandLine.empty())
        return commandLine;
    NzFoundation::CzByteStream bytes;
    NzFoundation::CzFile::readAll(path.c_str(), bytes);
    const std::string text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    const size_t at = text.find("DOMAIN=");
    if (at == std::string::npos)
        return std::string();
    // 7 is the length of "DOMAIN=". Without a zero byte find gives npos, and substr then keeps
    // everything to the end.
    std::string value = text.substr(at + 7);
    // The file ends with a zero byte, which is no part of the parameter.
    return value.substr(0, value.find('\0'));
}

CuLobbyStart runLobbyStart(CuHallContext& hall, const std::string& commandLine, const std::string& programFolder,
                           const std::string& iniPath)
{
    CuLobbyStart start;
    start.instanceLock = platform::os::acquireInstanceLock("ZRHallMutex");
    // A second lobby leaves here, before it can read or overwrite the parameter file.
    if (start.instanceLock < 0) {
        start.action = CuLobbyStart::Exit;
        start.message = CzString(u"一个“Orvane社区”客户端正在运行。（不能同时运行一个以上的程序）");
        start.title = CzString(u"Orvane社区");
        start.style = 0x30; // the warning icon, OK
        return start;
    }

    const std::string ini = iniPath.empty() ? platform::os::configFolder() + "/ZRPATH.INI" : iniPath;
    // The file must be read before it is rewritten below, because with an empty command line the
    // rewrite leaves out the DOMAIN entry.
    const std::string parameter = launchParameter(commandLine, ini);
    if (!parameter.empty())
        hall.parseParams(CzString(parameter.c_str()));
    // A parameter taken from the file serves this start only.
    writeLaunchParameterFile(ini, programFolder, commandLine);

    if (!CuUpdater::filesPresent(programFolder)) {
        start.action = CuLobbyStart::Exit;
        start.message = CzString(u"升级客户端失败，可能是由于文件损坏。请下载并安装最新客户端");
        start.title = CzString(u"提示");
        start.style = 0x10; // the error icon, OK
        start.openDownloadPage = true;
        return start;
    }
    CuUpdateCheck update(programFolder);
    // The comparisons below come after the server configuration has loaded; without it the result
    // keeps its default action, Start.
    if (!update.loadServerConfig())
        return start; // the server file names no service: nothing to compare with
    if (update.isUpdaterOutdated() || update.isOutdated("", "")) {
        start.action = CuLobbyStart::Update;
        return start;
    }
    // Reached only when updater and lobby are current; outdated location files do not stop the
    // start, they only set a flag.
    start.renewLocations = update.isOutdated("LocationCfg", "LocationCfg");
    return start;
}

void releaseLobbyStart(CuLobbyStart& start)
{
    platform::os::releaseInstanceLock(start.instanceLock);
    // The field goes back to its "not taken" value, so the record no longer names a released lock.
    start.instanceLock = -1;
}
