#pragma once
// One resource package opened once: the path of every stream it holds is kept
// in memory (names in lower case joined by '/', "flex/common/clock.swf"), so
// that reading an entry costs a map find and that one stream, however big the
// package. The file's stamp when it was opened tells whether the file on disk
// is still the one indexed.

#include "platform/storage/CompoundFile.h"

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

class CuPackageFile {
public:
    using Entries = std::unordered_map<std::string, platform::storage::StreamRef>;

    // Opens and indexes the file; isOpen() is false when it is not a package.
    explicit CuPackageFile(std::string path);

    const std::string& path() const { return m_path; }
    bool isOpen() const { return m_reader.isOpen(); }
    const std::string& error() const { return m_error; }
    // False once the file was rewritten, replaced or removed since it was opened.
    bool isCurrent() const { return platform::storage::fileStamp(m_path) == m_stamp; }
    const Entries& entries() const { return m_entries; }

    // Appends the bytes of the entry with the key (keyOf); false when there is none.
    bool read(const std::string& key, std::vector<uint8_t>& out) const;
    bool read(platform::storage::StreamRef ref, std::vector<uint8_t>& out) const { return m_reader.readStream(ref, out); }

    // The key of an entry path: its names in lower case (ASCII letters), joined
    // by '/'; leading and doubled slashes or backslashes are skipped. False for
    // an empty path or one that ends in a separator: it names no stream.
    static bool keyOf(const std::string& entryPath, std::string& key);

private:
    std::string m_path;
    platform::storage::FileStamp m_stamp;
    platform::storage::CompoundReader m_reader;
    std::string m_error;
    Entries m_entries;
};
