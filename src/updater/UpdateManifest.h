#pragma once
// A release's "update.xml": its version and the files it is made of, each with
// its size and SHA-256, so that a downloaded file is checked before it
// replaces anything:
//   <update><version>1.0.4</version><files>
//     <file><path>LocationCfg/locations.xml</path><size>812</size><sha256>64 hex</sha256></file>
//   </files></update>
// File paths are relative to the folder the "update.xml" lies in, with "/"
// between names; a path that could leave that folder is refused.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace updater {

struct UpdateFile {
    std::string path;
    uint64_t size = 0;
    std::string sha256; // 64 lower-case hex digits
};

struct UpdateManifest {
    std::string version;
    std::vector<UpdateFile> files;
};

// False for text that is no "update.xml" (no update/version), or one with a
// file entry that is unsafe or incomplete: a bad path, size or hash.
bool parseUpdateManifest(std::string_view text, UpdateManifest& out);
std::string writeUpdateManifest(const UpdateManifest& manifest);

// A relative path of plain names below its folder: no "..", ".", empty name,
// leading "/", backslash, colon or control character.
bool isConfinedPath(std::string_view path);

std::string sha256Hex(std::string_view bytes);
// The manifest entry of a file on disk (false when it cannot be read).
bool describeFile(const std::string& folder, const std::string& path, UpdateFile& out);
// Every regular file below folder (sorted by path), "update.xml" at its top left out.
UpdateManifest manifestOfFolder(const std::string& folder, const std::string& version);

}
