/*
 * Finds named entries across a folder of package files and hands out their bytes or temporary
 * copies. init() lists the packages newest first, and a package's slot in that order is its
 * precedence. Lookups call refresh(), which opens new or changed packages and rebuilds the merged
 * index when needed, then read from the first holder that succeeds. m_packages, m_files and
 * m_failedStamps run parallel by slot, and m_lock covers the scan and the lookups.
 */
#include "toolkit/CuPackageMgrImpl.h"

#include "platform/os/Process.h"
#include "platform/os/ProcessTempFolder.h"
#include "platform/storage/CompoundFile.h"
#include "toolkit/ToolkitLog.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <random>

using NzFoundation::CzByteStream;
using NzFoundation::CzScopedLock;
using NzFoundation::CzString;
namespace fs = std::filesystem;

namespace {

void append(CzByteStream& out, const std::vector<uint8_t>& bytes)
{
    if (!bytes.empty())
        out.writeBytes(bytes.data(), bytes.size());
}

std::string lower(std::string s)
{
    // The unsigned char parameter matters: tolower is undefined for negative values, which bytes
    // above 127 can be as plain char.
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return s;
}

}

CuPackageMgrImpl::~CuPackageMgrImpl() { deleteTempFiles(); }

std::string CuPackageMgrImpl::resolveFolder(const std::string& folder)
{
    std::string f = folder;
    std::replace(f.begin(), f.end(), '\\', '/');
    std::string path;
    // An empty folder means the current directory, and "./datafiles" becomes that directory plus
    // "/datafiles". Other paths, including relative ones without "./", are kept as given.
    if (f.empty() || (f.size() >= 2 && f[0] == '.' && f[1] == '/')) {
        std::error_code ec;
        path = fs::current_path(ec).string();
        if (f.size() > 2)
            path += "/" + f.substr(2);
    } else {
        path = f;
    }
    if (path.size() > 1 && path.back() == '/')
        path.pop_back();
    return path;
}

bool CuPackageMgrImpl::init(CzString folder, CzString extension)
{
    CzScopedLock lock(m_lock);
    m_packages.clear();
    std::string dir = resolveFolder(folder.utf8());
    std::string ext = "." + lower(extension.utf8());
    struct Found {
        std::string path;
        std::string name;
        fs::file_time_type time;
    };
    std::vector<Found> found;
    std::error_code ec;
    for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
        // A separate error code, so that one unreadable file is skipped without ending the scan,
        // which stops on ec.
        std::error_code fileEc;
        if (!it->is_regular_file(fileEc))
            continue;
        std::string name = it->path().filename().string();
        // The size test also rejects a file named just ".zrr". Case is ignored, so "A.ZRR"
        // matches.
        if (name.size() <= ext.size() || lower(name.substr(name.size() - ext.size())) != ext)
            continue;
        auto time = it->last_write_time(fileEc);
        if (fileEc)
            continue;
        found.push_back({dir + "/" + name, name, time});
    }
    // The name breaks ties between equal times, so slot order does not depend on the order in
    // which the directory is listed.
    std::sort(found.begin(), found.end(), [](const Found& a, const Found& b) {
        return a.time != b.time ? a.time > b.time : a.name < b.name;
    });
    // The list is already sorted, so the cut drops the oldest packages.
    if (found.size() > kMaxPackages)
        found.resize(kMaxPackages);
    // Packages already open and unchanged keep their directory; the others
    // are opened by the first lookup.
    std::unordered_map<std::string, std::unique_ptr<CuPackageFile>> opened;
    for (std::unique_ptr<CuPackageFile>& file : m_files)
        if (file)
            opened[file->path()] = std::move(file);
    m_files.clear();
    m_files.resize(found.size());
    m_failedStamps.assign(found.size(), std::nullopt);
    for (size_t i = 0; i < found.size(); ++i) {
        m_packages.push_back(found[i].path);
        NZ_TRACE(toolkitlog::kPackage, "package file %d:[%s]\n", static_cast<int>(i), found[i].path.c_str());
        auto reuse = opened.find(found[i].path);
        if (reuse != opened.end() && reuse->second->isCurrent())
            m_files[i] = std::move(reuse->second);
    }
    // Slots may have been renumbered, so the holders in the old index no longer point at the right
    // files.
    m_indexStale = true;
    return !m_packages.empty();
}

void CuPackageMgrImpl::open(size_t slot)
{
    m_files[slot].reset(); // the old descriptor closes before the file is opened again
    // Taken before the attempt: if the file is replaced meanwhile, the stamp differs at the next
    // refresh and the package is tried again.
    platform::storage::FileStamp stamp = platform::storage::fileStamp(m_packages[slot]);
    auto file = std::make_unique<CuPackageFile>(m_packages[slot]);
    if (file->isOpen()) {
        m_files[slot] = std::move(file);
        m_failedStamps[slot].reset();
        return;
    }
    NZ_ERROR(toolkitlog::kPackage, "[Error] CuPackageMgrImpl::getData(); OpenStorage failed; package file:[%s], ret:[%X]\n",
             m_packages[slot].c_str(), 0x80030002u);
    // Remembered so that a broken package is not reopened and logged on every lookup, only once
    // its stamp changes.
    m_failedStamps[slot] = stamp;
}

// The caller holds m_lock. An open package is current while its stamp holds, a failed one while it
// is still the file that failed; a slot with neither is opened now. Each lookup thus costs one
// stamp check per settled package.
void CuPackageMgrImpl::refresh()
{
    for (size_t slot = 0; slot < m_packages.size(); ++slot) {
        bool current = m_files[slot] ? m_files[slot]->isCurrent()
                                     : m_failedStamps[slot] && platform::storage::fileStamp(m_packages[slot]) == *m_failedStamps[slot];
        if (!current) {
            open(slot);
            m_indexStale = true;
        }
    }
    if (m_indexStale)
        rebuildIndex();
}

// Slots are visited in ascending order, so each key's holders end up newest first, which getData()
// relies on. A ref belongs to the opened file it came from, so reopening any package requires a
// rebuild.
void CuPackageMgrImpl::rebuildIndex()
{
    m_index.clear();
    for (size_t slot = 0; slot < m_files.size(); ++slot)
        if (m_files[slot])
            for (const auto& [key, ref] : m_files[slot]->entries())
                m_index[key].push_back(Holder{static_cast<uint32_t>(slot), ref});
    m_indexStale = false;
}

// "Flex\common//clock.swf" gives the storages Flex and common and the stream clock.swf. Unlike
// CuPackageFile::keyOf, it keeps the case of the names.
bool CuPackageMgrImpl::splitEntryPath(const std::string& path, std::vector<std::string>& storages, std::string& stream)
{
    storages.clear();
    stream.clear();
    std::string part;
    for (char c : path) {
        if (c == '/' || c == '\\') {
            if (!part.empty())
                storages.push_back(part);
            part.clear();
        } else {
            part += c;
        }
    }
    if (part.empty())
        return false; // empty, or ends in a separator
    stream = part;
    return true;
}

bool CuPackageMgrImpl::getData(CzString packagePath, CzString entryPath, CzByteStream out)
{
    CzScopedLock lock(m_lock);
    std::string package = packagePath.utf8();
    for (size_t slot = 0; slot < m_packages.size(); ++slot) {
        // An exact string comparison: another spelling of a listed package's path misses the table
        // and goes to the one-time read below.
        if (m_packages[slot] != package)
            continue;
        refresh();
        std::string key;
        std::vector<uint8_t> bytes;
        // A package in the table answers for itself alone; a missing entry does not fall through
        // to the others. The bytes go through a local buffer, so a failed read adds nothing to
        // out.
        if (!m_files[slot] || !CuPackageFile::keyOf(entryPath.utf8(), key) || !m_files[slot]->read(key, bytes))
            return false;
        append(out, bytes);
        return true;
    }
    // A package outside the table is read once, as it is.
    std::vector<std::string> storages;
    std::string stream;
    platform::storage::CompoundReader reader;
    std::string error;
    if (!reader.open(packagePath.utf8(), &error)) {
        NZ_ERROR(toolkitlog::kPackage, "[Error] CuPackageMgrImpl::getData(); OpenStorage failed; package file:[%s], ret:[%X]\n",
                 packagePath.toUtf8(), 0x80030002u);
        return false;
    }
    if (!splitEntryPath(entryPath.utf8(), storages, stream))
        return false;
    std::vector<uint8_t> bytes;
    if (!reader.readStream(storages, stream, bytes))
        return false;
    append(out, bytes);
    return true;
}

bool CuPackageMgrImpl::getData(CzString entryPath, CzByteStream out)
{
    std::string key;
    if (!CuPackageFile::keyOf(entryPath.utf8(), key))
        return false;
    CzScopedLock lock(m_lock);
    refresh();
    auto it = m_index.find(key);
    if (it == m_index.end())
        return false;
    // Newest first; a stream that cannot be read leaves it to the next package.
    for (const Holder& holder : it->second) {
        std::vector<uint8_t> bytes;
        // The slot is open here: the index lists only opened files, and refresh() has just rebuilt
        // it if any slot changed.
        if (!m_files[holder.slot]->read(holder.ref, bytes))
            continue;
        append(out, bytes);
        return true;
    }
    return false;
}

CzString CuPackageMgrImpl::writeTemp(const char* prefix, const void* bytes, size_t length)
{
    // The process's own folder: what a killed program leaves there is removed
    // at the next start of any of our programs.
    std::string folder = platform::os::processTempFolder();
    if (folder.empty())
        folder = platform::os::tempFolder();
    std::random_device seed;
    std::mt19937 random(seed());
    for (int attempt = 0; attempt < 100; ++attempt) {
        char name[32];
        // Prefix "ZR" gives names like "ZR0A1B2C.tmp". The buffer leaves room for a prefix of 21
        // characters.
        std::snprintf(name, sizeof name, "%s%06X.tmp", prefix, static_cast<unsigned>(random() & 0xFFFFFF));
        std::string path = folder + "/" + name;
        // "x": create only when the name is new, so two writers never share a file.
        std::FILE* f = std::fopen(path.c_str(), "wbx");
        // Any failure to create the file uses up an attempt, not just a name already taken; after
        // 100 the caller gets an empty string.
        if (!f)
            continue;
        // A file written short would hand a movie half its data: report it.
        bool written = std::fwrite(bytes, 1, length, f) == length;
        // fclose comes first in the expression so that it runs even after a short write. Its
        // result counts because buffered bytes may only reach the disk on closing.
        written = std::fclose(f) == 0 && written;
        if (!written) {
            std::remove(path.c_str());
            return CzString();
        }
        m_tempFiles.push_back(path);
        return CzString(path.c_str());
    }
    return CzString();
}

CzString CuPackageMgrImpl::extractToTempFile(CzString entryPath)
{
    CzByteStream bytes(100);
    // getData() takes the stream by value, so reading the result from bytes relies on copies
    // sharing one buffer. An empty entry is treated like a missing one.
    if (!getData(entryPath, bytes) || bytes.size() == 0)
        return CzString();
    return writeTemp("PMI", bytes.data(), bytes.size());
}

CzString CuPackageMgrImpl::writeTempFile(const void* bytes, uint32_t length)
{
    if (!bytes || length == 0)
        return CzString();
    return writeTemp("ZR", bytes, length);
}

void CuPackageMgrImpl::deleteTempFiles()
{
    // The paths stay in the list, so a file that could not be removed now is tried again on the
    // next call.
    for (const std::string& path : m_tempFiles)
        std::remove(path.c_str());
}

IuPackageMgr* getPackageMgr()
{
    // Created once, even if several threads call first. It is not deleted, so code running at exit
    // can still use it, and ~CuPackageMgrImpl does not run for it. The folder is resolved against
    // the current directory at this moment; later directory changes do not move it.
    static CuPackageMgrImpl* manager = [] {
        auto* m = new CuPackageMgrImpl();
        m->init(CzString(u"./datafiles"), CzString(u"zrr"));
        return m;
    }();
    return manager;
}

namespace {
// Scans the package folder at start-up, before main runs.
[[maybe_unused]] IuPackageMgr* const g_startupScan = getPackageMgr();
}
