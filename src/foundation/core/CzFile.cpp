/*
 * Loads whole files into a byte stream, and wraps one C file pointer for opening, block writes and
 * closing.
 */
#include "foundation/core/CzFile.h"

#include "foundation/core/CzByteStream.h"
#include "foundation/core/LogModules.h"

namespace NzFoundation {

namespace {

constexpr CzLogCategory kFileLog = logCategory(LogArea::Foundation, LogModule::Files);

}

int64_t CzFile::readAll(const char* name, CzByteStream& out)
{
    if (!name) {
        NZ_WARN(kFileLog, "[Warning] CzFile::readAll(); filename is NULL\n");
        return -1;
    }
    std::FILE* f = std::fopen(name, "rb");
    if (!f)
        return -1;
    int64_t total = 0;
    char buffer[64 * 1024];
    // A 100 KiB file arrives as 65536 and then 36864 bytes, and the empty read after them ends the
    // loop.
    for (;;) {
        size_t n = std::fread(buffer, 1, sizeof buffer, f);
        if (n == 0)
            break;
        out.writeBytes(buffer, n);
        total += static_cast<int64_t>(n);
    }
    std::fclose(f);
    return total;
}

bool CzFile::open(const char* name, int32_t mode)
{
    if (!name) {
        NZ_WARN(kFileLog, "[Warning] CzFile::open(); filename is NULL\n");
        return false;
    }
    const char* how = nullptr;
    switch (mode) {
    case Read:
        how = "rb";
        break;
    case Create:
        how = "wb";
        break;
    case AppendRead:
        how = "a+b";
        break;
    default:
        // Returns before close(), so an unknown mode leaves an open file untouched.
        return isOpen();
    }
    // The previous file is closed first, so a failed open leaves the object closed.
    close();
    m_file = std::fopen(name, how);
    return isOpen();
}

void CzFile::close()
{
    if (m_file) {
        std::fclose(m_file);
        // Null marks the file as closed, so the destructor does not close it again.
        m_file = nullptr;
    }
}

void CzFile::write(const void* data, size_t size)
{
    if (m_file && size)
        std::fwrite(data, size, 1, m_file);
}

}
