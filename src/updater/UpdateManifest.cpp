/*
 * Converts between "update.xml" text and UpdateManifest, and builds manifest entries from files on
 * disk. Reading refuses the whole list at the first bad entry, so callers can use its paths and
 * hashes without checking them again. Hashes are compared as plain strings elsewhere, so sha256Hex
 * and isHex64 must agree on lower-case digits.
 */
#include "updater/UpdateManifest.h"

#include "foundation/core/TextUtils.h"
#include "foundation/xml/CzXmlTree.h"

#include <sodium.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>

namespace updater {

namespace {

// Upper-case digits are refused, because an upper-case hash would never equal what sha256Hex
// returns.
bool isHex64(const std::string& s)
{
    return s.size() == 64
        && std::all_of(s.begin(), s.end(), [](char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); });
}

// The reader folds runs of spaces and drops them at either end of a text, so
// a space is written as a character reference, which it keeps as it is.
std::string escape(const std::string& s)
{
    std::string out;
    for (char c : s) {
        switch (c) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case ' ': out += "&#x20;"; break;
        default: out += c;
        }
    }
    return out;
}

}

bool isConfinedPath(std::string_view path)
{
    if (path.empty() || path.front() == '/')
        return false;
    size_t start = 0;
    // The bound is <= so that a trailing slash is caught: for "a/" the second round starts at 2,
    // the size, and finds an empty name. For "a/b" start ends at 4, past the size 3.
    while (start <= path.size()) {
        size_t end = path.find('/', start);
        if (end == std::string_view::npos)
            end = path.size();
        const std::string_view name = path.substr(start, end - start);
        if (name.empty() || name == "." || name == "..")
            return false;
        start = end + 1;
    }
    // The cast matters where char is signed: bytes of UTF-8 names from 0x80 up would be negative
    // and pass for control characters.
    return std::none_of(path.begin(), path.end(), [](char c) {
        return c == '\\' || c == ':' || static_cast<unsigned char>(c) < 0x20 || c == 0x7f;
    });
}

bool parseUpdateManifest(std::string_view text, UpdateManifest& out)
{
    // Cleared first, but filled as entries are read: after a false return it may hold the version
    // and the entries before the bad one.
    out = UpdateManifest();
    NzFoundation::CzXmlTree tree;
    if (!tree.build(NzFoundation::wellFormedUtf8(text).c_str()))
        return false;
    NzFoundation::CzXmlNodeList version = tree.getNodes("update/version");
    if (version.empty())
        return false;
    out.version = version.getTextUtf8(0);
    NzFoundation::CzXmlNodeList files = tree.getNodes("update/files/file");
    for (size_t i = 0; i < files.count(); ++i) {
        // Looked up relative to the i-th file element, so a missing child is noticed in its own
        // entry and cannot shift values between files.
        NzFoundation::CzXmlNodeList path = tree.getNodes("path", &files, i);
        NzFoundation::CzXmlNodeList size = tree.getNodes("size", &files, i);
        NzFoundation::CzXmlNodeList hash = tree.getNodes("sha256", &files, i);
        UpdateFile f;
        if (path.empty() || size.empty() || hash.empty())
            return false;
        f.path = path.getTextUtf8(0);
        f.sha256 = hash.getTextUtf8(0);
        if (!isConfinedPath(f.path) || !NzFoundation::parseDecimal(size.getTextUtf8(0), f.size) || !isHex64(f.sha256))
            return false;
        for (const UpdateFile& seen : out.files)
            if (seen.path == f.path)
                return false; // two entries for one file: which would hold?
        out.files.push_back(std::move(f));
    }
    return true;
}

std::string writeUpdateManifest(const UpdateManifest& m)
{
    std::string xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<update><version>" + escape(m.version)
        + "</version><files>\n";
    // Size and hash go in unescaped, as digits need no escaping; the hash is expected to be hex
    // already.
    for (const UpdateFile& f : m.files)
        xml += "  <file><path>" + escape(f.path) + "</path><size>" + std::to_string(f.size) + "</size><sha256>"
            + f.sha256 + "</sha256></file>\n";
    return xml + "</files></update>\n";
}

std::string sha256Hex(std::string_view bytes)
{
    // A static initialiser, so the library is set up once, before the first hash, even with
    // several callers.
    static const bool ready = sodium_init() >= 0;
    (void)ready;
    unsigned char digest[crypto_hash_sha256_BYTES];
    crypto_hash_sha256(digest, reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size());
    static const char* hex = "0123456789abcdef";
    std::string out;
    // High half first: the byte 0xa7 gives "a7", and 32 bytes give 64 digits.
    for (unsigned char b : digest) {
        out += hex[b >> 4];
        out += hex[b & 15];
    }
    return out;
}

bool describeFile(const std::string& folder, const std::string& path, UpdateFile& out)
{
    std::ifstream in(std::filesystem::path(folder) / path, std::ios::binary);
    if (!in)
        return false;
    // Read whole, so size and hash describe the same bytes; binary mode keeps line ends untouched.
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in.bad())
        return false;
    out.path = path;
    out.size = bytes.size();
    out.sha256 = sha256Hex(bytes);
    return true;
}

UpdateManifest manifestOfFolder(const std::string& folder, const std::string& version)
{
    namespace fs = std::filesystem;
    UpdateManifest m;
    m.version = version;
    std::error_code ec;
    for (fs::recursive_directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        if (!it->is_regular_file())
            continue;
        // The generic form has "/" between names, as the list demands.
        const std::string rel = fs::relative(it->path(), folder).generic_string();
        UpdateFile f;
        // Only the top "update.xml" is left out, since it cannot list its own hash;
        // "sub/update.xml" is kept. Names the reader would refuse are skipped too, as one of them
        // would spoil the whole list.
        if (rel != "update.xml" && isConfinedPath(rel) && describeFile(folder, rel, f))
            m.files.push_back(std::move(f));
    }
    // Directory order is unspecified; sorting makes the same files give the same list.
    std::sort(m.files.begin(), m.files.end(),
              [](const UpdateFile& a, const UpdateFile& b) { return a.path < b.path; });
    return m;
}

}
