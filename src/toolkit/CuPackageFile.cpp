#include "toolkit/CuPackageFile.h"

CuPackageFile::CuPackageFile(std::string path) : m_path(std::move(path))
{
    // Stamped before opening: a file replaced in between then looks changed
    // at the next check and is opened again, never the other way round.
    m_stamp = platform::storage::fileStamp(m_path);
    if (!m_reader.open(m_path, &m_error))
        return;
    std::string key;
    m_reader.forEachStream([&](const std::vector<std::string>& storages, const std::string& stream,
                               platform::storage::StreamRef ref) {
        key.clear();
        for (const std::string& storage : storages)
            key.append(storage).push_back('/');
        key.append(stream);
        keyOf(key, key);
        m_entries.emplace(key, ref);
    });
}

bool CuPackageFile::read(const std::string& key, std::vector<uint8_t>& out) const
{
    auto it = m_entries.find(key);
    return it != m_entries.end() && m_reader.readStream(it->second, out);
}

bool CuPackageFile::keyOf(const std::string& entryPath, std::string& key)
{
    std::string result;
    result.reserve(entryPath.size());
    bool afterSeparator = true; // skips leading and doubled separators
    for (char c : entryPath) {
        if (c == '/' || c == '\\') {
            if (!afterSeparator)
                result.push_back('/');
            afterSeparator = true;
            continue;
        }
        result.push_back(c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c);
        afterSeparator = false;
    }
    if (afterSeparator)
        return false; // empty, or ends in a separator
    key = std::move(result);
    return true;
}
