#pragma once
// Structured-storage (OLE2 compound) files: a tree of storages (folders) and
// streams (files). CompoundReader opens a file and walks it one name at a time;
// names match case-insensitively (ASCII letters), as the format's own lookup
// does. CompoundWriter collects streams by path and writes the file at
// commit(). Both are built on libgsf.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace platform::storage {

class CompoundReader {
public:
    CompoundReader();
    ~CompoundReader();
    CompoundReader(const CompoundReader&) = delete;
    CompoundReader& operator=(const CompoundReader&) = delete;

    // False when the file is missing or not a compound file; error receives why.
    bool open(const std::string& path, std::string* error = nullptr);
    void close();
    bool isOpen() const;

    // Reads a stream given by its storage names and stream name. False when a
    // storage or the stream is missing, or a storage name names a stream.
    bool readStream(const std::vector<std::string>& storages, const std::string& stream,
                    std::vector<uint8_t>& out) const;
    // Names of the entries of a storage (empty list for the root); false when missing.
    bool list(const std::vector<std::string>& storages, std::vector<std::string>& names) const;

private:
    struct Impl;
    std::unique_ptr<Impl> m_impl;
};

class CompoundWriter {
public:
    // Path "a/b/c.dds": storages a and b, stream c.dds. A leading slash is
    // ignored; writing the same path twice keeps the last bytes.
    void addStream(const std::string& path, std::vector<uint8_t> bytes);
    // Writes the file (replacing it); false with error on failure.
    bool commit(const std::string& path, std::string* error = nullptr) const;

private:
    struct Entry {
        std::string path;
        std::vector<uint8_t> bytes;
    };
    std::vector<Entry> m_entries;
};

}
