#pragma once
// The package manager of IuPackageMgr.h on structured-storage files.
// Packages are ordered by last-write time, newest first; equal times are
// ordered by file name. The table holds the 100 newest packages.

#include "foundation/core/CzCriticalSection.h"
#include "toolkit/IuPackageMgr.h"

#include <string>
#include <vector>

class CuPackageMgrImpl : public IuPackageMgr {
public:
    static constexpr size_t kMaxPackages = 100;

    CuPackageMgrImpl() = default;
    ~CuPackageMgrImpl() override;

    bool init(NzFoundation::CzString folder, NzFoundation::CzString extension) override;
    bool getData(NzFoundation::CzString packagePath, NzFoundation::CzString entryPath,
                 NzFoundation::CzByteStream out) override;
    bool getData(NzFoundation::CzString entryPath, NzFoundation::CzByteStream out) override;
    NzFoundation::CzString extractToTempFile(NzFoundation::CzString entryPath) override;
    NzFoundation::CzString writeTempFile(const void* bytes, uint32_t length) override;
    void deleteTempFiles() override;

    uint32_t packageCount() const { return static_cast<uint32_t>(m_packages.size()); }
    const std::vector<std::string>& packages() const { return m_packages; }

    // Splits an entry path into storage names and the stream name; false for
    // an empty path or one that ends in a separator.
    static bool splitEntryPath(const std::string& path, std::vector<std::string>& storages, std::string& stream);
    // The folder as a path: "" or "./x" and ".\x" are taken from the current
    // directory; one trailing separator is dropped; backslashes become slashes.
    static std::string resolveFolder(const std::string& folder);

private:
    NzFoundation::CzString writeTemp(const char* prefix, const void* bytes, size_t length);

    NzFoundation::CzCriticalSection m_lock{true};
    std::vector<std::string> m_packages;
    std::vector<std::string> m_tempFiles;
};
