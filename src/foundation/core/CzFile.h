#pragma once
// A plain file through one C file pointer (null while closed), and reading a
// whole file into a byte stream. Names are narrow (the local code page).

#include <cstddef>
#include <cstdint>
#include <cstdio>

namespace NzFoundation {

class CzByteStream;

class CzFile {
public:
    enum Mode : int32_t { Read = 0, Create = 1, AppendRead = 2 };

    CzFile() = default;
    ~CzFile() { close(); }
    CzFile(const CzFile&) = delete;
    CzFile& operator=(const CzFile&) = delete;

    // Appends the whole file to the stream; the number of bytes read, or -1
    // when the name is null or the file cannot be opened (the stream is then
    // unchanged).
    static int64_t readAll(const char* name, CzByteStream& out);

    // Read "rb", Create "wb", AppendRead "a+b"; whether a file is open. Any
    // other mode opens nothing and tells whether a file was already open.
    bool open(const char* name, int32_t mode);
    void close();
    // The block as one element; nothing while closed.
    void write(const void* data, size_t size);
    bool isOpen() const { return m_file != nullptr; }

private:
    std::FILE* m_file = nullptr;
};

}
