#pragma once
// Structured-storage (OLE2 compound) files: a tree of storages (folders) and
// streams (files). CompoundReader opens a file and walks it one name at a time;
// names match case-insensitively (ASCII letters), as the format's own lookup
// does. CompoundWriter collects streams by path and writes the file at
// commit(). Both are built on libgsf.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace platform::storage {

// Where a stream lies in an open file: a storage the reader keeps open and
// the stream's place among its children. Valid until the reader closes or
// walks its streams again.
struct StreamRef {
    uint32_t storage = 0;
    int child = -1;
};

// What identifies one version of a file on disk: a rewrite in place or a
// replacement by another file changes it. A missing file has exists false.
struct FileStamp {
    bool exists = false;
    uint64_t device = 0;
    uint64_t inode = 0;
    uint64_t size = 0;
    int64_t modifiedNs = 0;
    int64_t changedNs = 0;
    bool operator==(const FileStamp&) const = default;
};
FileStamp fileStamp(const std::string& path);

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

    // Calls visit with the storage names and stream name of every stream that
    // readStream(storages, stream) can reach, depth first (storages nested
    // deeper than kMaxDepth are passed over). A child named like an earlier
    // sibling (ignoring case) is passed over, as a lookup by name finds the
    // earlier one; so are names holding a slash or a backslash, and empty ones.
    // The storages walked stay open, so that readStream(ref) costs one stream.
    static constexpr size_t kMaxDepth = 32;
    using StreamVisitor = std::function<void(const std::vector<std::string>& storages, const std::string& stream, StreamRef ref)>;
    void forEachStream(const StreamVisitor& visit);
    // Reads a stream that forEachStream reported; false when the ref is not one.
    bool readStream(StreamRef ref, std::vector<uint8_t>& out) const;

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
