#pragma once
// The package manager of IuPackageMgr.h on structured-storage files.
// Packages are ordered by last-write time, newest first; equal times are
// ordered by file name. The table holds the 100 newest packages.
//
// Each package is opened once and its directory kept (CuPackageFile); one
// index maps every entry to the packages that hold it, newest first, so a
// lookup is one find and one stream read however many and big the packages
// are. Packages are opened at the first lookup after init(); before each
// lookup every package's file stamp is checked, and one rewritten or replaced
// since is opened again, so lookups see what is on disk now. Packages added to
// the folder are found by the next init().

#include "foundation/core/CzCriticalSection.h"
#include "toolkit/CuPackageFile.h"
#include "toolkit/IuPackageMgr.h"

#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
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
    // A package of the table that holds an entry.
    struct Holder {
        uint32_t slot;
        platform::storage::StreamRef ref;
    };

    NzFoundation::CzString writeTemp(const char* prefix, const void* bytes, size_t length);
    // Opens the package of the slot anew; logs when it is not a package.
    void open(size_t slot);
    // Opens every package not open yet or whose file changed; rebuilds the index then.
    void refresh();
    void rebuildIndex();

    NzFoundation::CzCriticalSection m_lock{true};
    std::vector<std::string> m_packages;
    // By slot of m_packages: the opened package (null when not opened yet or
    // not a package) and the stamp of a file that could not be opened, so it
    // is tried again only once it changes.
    std::vector<std::unique_ptr<CuPackageFile>> m_files;
    std::vector<std::optional<platform::storage::FileStamp>> m_failedStamps;
    std::unordered_map<std::string, std::vector<Holder>> m_index;
    bool m_indexStale = false;
    std::vector<std::string> m_tempFiles;
};
