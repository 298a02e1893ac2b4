/*
 * Reads and writes OLE2 compound files through libgsf, and takes stamps of files on disk to tell
 * their versions apart. The reader holds the root storage, and a lookup by name goes down from it
 * one level at a time, taking and dropping a reference at each step. A full walk instead keeps the
 * storages it enters in a list, so that a StreamRef can later be read by two indexes without a
 * search. The writer only gathers bytes in memory until commit, which sorts the paths into a tree
 * and writes that tree depth first.
 */
#include "platform/storage/CompoundFile.h"

#include <gsf/gsf-infile-msole.h>
#include <gsf/gsf-infile.h>
#include <gsf/gsf-input-stdio.h>
#include <gsf/gsf-outfile-msole.h>
#include <gsf/gsf-outfile.h>
#include <gsf/gsf-output-stdio.h>
#include <gsf/gsf-utils.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <map>
#include <set>
#include <sys/stat.h>

namespace platform::storage {

namespace {

void initGsf()
{
    // A static initialiser runs once, even with several threads calling. Both the reader's
    // constructor and commit() come through here, so either may be the first to use the library.
    static bool done = [] {
        gsf_init();
        return true;
    }();
    (void)done;
}

bool sameName(const char* a, const std::string& b)
{
    size_t n = std::strlen(a);
    if (n != b.size())
        return false;
    // The casts are needed because tolower is undefined for negative values, which bytes above 127
    // are where char is signed.
    for (size_t i = 0; i < n; ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

// The child of a storage with the name, case-insensitively; a new reference or null.
GsfInput* childByName(GsfInfile* dir, const std::string& name)
{
    int n = gsf_infile_num_children(dir);
    // Names are scanned by index so that they can be compared without case; of two siblings that
    // match, the first is taken.
    for (int i = 0; i < n; ++i) {
        const char* childName = gsf_infile_name_by_index(dir, i);
        if (childName && sameName(childName, name))
            return gsf_infile_child_by_index(dir, i);
    }
    return nullptr;
}

// In a compound file libgsf uses the same object type for storages and streams, so the type alone
// does not tell them apart. The child count does: zero or more for a storage, even an empty one,
// and -1 for a stream.
bool isStorage(GsfInput* input) { return GSF_IS_INFILE(input) && gsf_infile_num_children(GSF_INFILE(input)) >= 0; }

std::string lowerAscii(const char* name)
{
    std::string s(name);
    for (char& c : s)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return s;
}

// Appends a stream's bytes to out; false when it is a storage or cannot be read.
bool readWhole(GsfInput* child, std::vector<uint8_t>& out)
{
    if (isStorage(child))
        return false;
    gsf_off_t size = gsf_input_size(child);
    if (size < 0)
        return false;
    // The bytes go behind whatever out already holds. After a failed read out is cut back to this
    // length, so the caller's earlier data stays as it was.
    size_t start = out.size();
    out.resize(start + static_cast<size_t>(size));
    // An empty stream succeeds without a read, because a null result from the read is what signals
    // failure.
    if (size == 0 || gsf_input_read(child, static_cast<size_t>(size), out.data() + start) != nullptr)
        return true;
    out.resize(start);
    return false;
}

// Walks down the storages; returns a new reference to the last one, or null.
GsfInfile* walk(GsfInfile* root, const std::vector<std::string>& storages)
{
    // The extra reference lets the loop release dir the same way at every level, the root
    // included. With no storage names the root itself is returned, and the caller still has one
    // reference to release.
    g_object_ref(root);
    GsfInfile* dir = root;
    for (const std::string& name : storages) {
        GsfInput* child = childByName(dir, name);
        g_object_unref(dir);
        if (!child)
            return nullptr;
        if (!isStorage(child)) {
            g_object_unref(child);
            return nullptr;
        }
        dir = GSF_INFILE(child);
    }
    return dir;
}

}

FileStamp fileStamp(const std::string& path)
{
    struct stat st {};
    // Any failure of stat, not just a missing file, gives the empty stamp, and two such stamps
    // compare equal.
    if (::stat(path.c_str(), &st) != 0)
        return {};
    FileStamp stamp;
    stamp.exists = true;
    stamp.device = static_cast<uint64_t>(st.st_dev);
    stamp.inode = static_cast<uint64_t>(st.st_ino);
    stamp.size = static_cast<uint64_t>(st.st_size);
    // Seconds and nanoseconds are joined in one number: 2 s and 5 ns give 2000000005. The change
    // time is kept as well because a program can set the modification time back, while the system
    // moves the change time itself.
    stamp.modifiedNs = static_cast<int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
    stamp.changedNs = static_cast<int64_t>(st.st_ctim.tv_sec) * 1000000000 + st.st_ctim.tv_nsec;
    return stamp;
}

struct CompoundReader::Impl {
    GsfInfile* root = nullptr;
    // Storages forEachStream walked (references held), by StreamRef::storage.
    std::vector<GsfInfile*> storages;
};

CompoundReader::CompoundReader() : m_impl(std::make_unique<Impl>()) { initGsf(); }
CompoundReader::~CompoundReader() { close(); }

bool CompoundReader::open(const std::string& path, std::string* error)
{
    // Closing first means that a failed open leaves the reader closed, not on the previous file.
    close();
    GError* err = nullptr;
    GsfInput* input = gsf_input_stdio_new(path.c_str(), &err);
    if (!input) {
        if (error)
            *error = err ? err->message : "cannot open";
        if (err)
            g_error_free(err);
        return false;
    }
    GsfInfile* ole = gsf_infile_msole_new(input, &err);
    // The compound reader holds its own reference to the input, so this one is dropped whether or
    // not the file was accepted.
    g_object_unref(input);
    if (!ole) {
        if (error)
            *error = err ? err->message : "not a compound file";
        if (err)
            g_error_free(err);
        return false;
    }
    m_impl->root = ole;
    return true;
}

void CompoundReader::close()
{
    if (!m_impl)
        return;
    // Slot 0 of the list is the root with a reference of its own, apart from the one released
    // below. With the list empty, readStream refuses every StreamRef left from the walk.
    for (GsfInfile* storage : m_impl->storages)
        g_object_unref(storage);
    m_impl->storages.clear();
    if (m_impl->root) {
        g_object_unref(m_impl->root);
        m_impl->root = nullptr;
    }
}

bool CompoundReader::isOpen() const { return m_impl->root != nullptr; }

bool CompoundReader::readStream(const std::vector<std::string>& storages, const std::string& stream,
                                std::vector<uint8_t>& out) const
{
    if (!m_impl->root || stream.empty())
        return false;
    GsfInfile* dir = walk(m_impl->root, storages);
    if (!dir)
        return false;
    GsfInput* child = childByName(dir, stream);
    g_object_unref(dir);
    if (!child)
        return false;
    bool ok = readWhole(child, out);
    g_object_unref(child);
    return ok;
}

namespace {

// Slot is an index because open grows during the recursion and may move its elements; dir is
// therefore copied out before anything is added. The one path vector is shared by all levels and
// is pushed and popped around each descent, so a visitor that wants to keep it must copy it.
void walkStreams(std::vector<GsfInfile*>& open, uint32_t slot, std::vector<std::string>& path,
                 const CompoundReader::StreamVisitor& visit)
{
    GsfInfile* dir = open[slot];
    int n = gsf_infile_num_children(dir);
    std::set<std::string> seen;
    for (int i = 0; i < n; ++i) {
        const char* name = gsf_infile_name_by_index(dir, i);
        // A name counts as taken even if its child cannot be opened afterwards, because a lookup
        // by name would stop at that same entry.
        if (!name || !seen.insert(lowerAscii(name)).second)
            continue;
        if (!*name || std::strpbrk(name, "/\\"))
            continue;
        GsfInput* child = gsf_infile_child_by_index(dir, i);
        if (!child)
            continue;
        if (!isStorage(child)) {
            visit(path, name, StreamRef{slot, i});
            g_object_unref(child);
        } else if (path.size() >= CompoundReader::kMaxDepth) {
            g_object_unref(child);
        } else {
            // The reference moves into the list and is released by close() or by the next walk.
            open.push_back(GSF_INFILE(child));
            path.emplace_back(name);
            walkStreams(open, static_cast<uint32_t>(open.size() - 1), path, visit);
            path.pop_back();
        }
    }
}

}

// The visitor may read the stream it is given, as its storage is already in the list. It must not
// close the reader or start another walk, since both release the storages this walk stands on.
void CompoundReader::forEachStream(const StreamVisitor& visit)
{
    if (!m_impl->root)
        return;
    for (GsfInfile* storage : m_impl->storages)
        g_object_unref(storage);
    m_impl->storages.clear();
    g_object_ref(m_impl->root);
    m_impl->storages.push_back(m_impl->root);
    std::vector<std::string> path;
    walkStreams(m_impl->storages, 0, path, visit);
}

bool CompoundReader::readStream(StreamRef ref, std::vector<uint8_t>& out) const
{
    // A default StreamRef has child -1 and is refused here.
    if (!m_impl->root || ref.storage >= m_impl->storages.size() || ref.child < 0)
        return false;
    GsfInfile* dir = m_impl->storages[ref.storage];
    if (ref.child >= gsf_infile_num_children(dir))
        return false;
    GsfInput* child = gsf_infile_child_by_index(dir, ref.child);
    if (!child)
        return false;
    bool ok = readWhole(child, out);
    g_object_unref(child);
    return ok;
}

bool CompoundReader::list(const std::vector<std::string>& storages, std::vector<std::string>& names) const
{
    names.clear();
    if (!m_impl->root)
        return false;
    GsfInfile* dir = walk(m_impl->root, storages);
    if (!dir)
        return false;
    int n = gsf_infile_num_children(dir);
    for (int i = 0; i < n; ++i)
        if (const char* name = gsf_infile_name_by_index(dir, i))
            names.emplace_back(name);
    g_object_unref(dir);
    return true;
}

void CompoundWriter::addStream(const std::string& path, std::vector<uint8_t> bytes)
{
    // Paths are brought to one form before they are compared: "\a\b.dds" becomes "a/b.dds".
    std::string p = path;
    while (!p.empty() && (p.front() == '/' || p.front() == '\\'))
        p.erase(p.begin());
    std::replace(p.begin(), p.end(), '\\', '/');
    for (Entry& e : m_entries)
        if (e.path == p) {
            e.bytes = std::move(bytes);
            return;
        }
    m_entries.push_back({p, std::move(bytes)});
}

namespace {

// One storage of the tree that commit() builds. The streams point at the bytes held by the
// writer's entries, so the tree must not outlive them.
struct Node {
    std::map<std::string, Node> storages;
    std::map<std::string, const std::vector<uint8_t>*> streams;
};

bool writeNode(GsfOutfile* dir, const Node& node)
{
    for (const auto& [name, sub] : node.storages) {
        GsfOutput* child = gsf_outfile_new_child(dir, name.c_str(), TRUE);
        if (!child)
            return false;
        bool ok = writeNode(GSF_OUTFILE(child), sub);
        // The child is closed and released before the result is looked at, so a failure deeper
        // down leaves no open child on the way up.
        gsf_output_close(child);
        g_object_unref(child);
        if (!ok)
            return false;
    }
    for (const auto& [name, bytes] : node.streams) {
        GsfOutput* child = gsf_outfile_new_child(dir, name.c_str(), FALSE);
        if (!child)
            return false;
        bool ok = bytes->empty() || gsf_output_write(child, bytes->size(), bytes->data());
        gsf_output_close(child);
        g_object_unref(child);
        if (!ok)
            return false;
    }
    return true;
}

}

bool CompoundWriter::commit(const std::string& path, std::string* error) const
{
    initGsf();
    Node root;
    for (const Entry& e : m_entries) {
        Node* node = &root;
        size_t start = 0;
        // Each part before a slash names a storage, made when first met and shared by later paths.
        // "a/b/c.dds" gives "a" with start 2, then "b" with start 4, and the rest, "c.dds", is the
        // stream. A path that ends in a slash makes its storages and no stream.
        for (size_t slash = e.path.find('/'); slash != std::string::npos; slash = e.path.find('/', start)) {
            node = &node->storages[e.path.substr(start, slash - start)];
            start = slash + 1;
        }
        if (start < e.path.size())
            node->streams[e.path.substr(start)] = &e.bytes;
    }
    GError* err = nullptr;
    GsfOutput* sink = gsf_output_stdio_new(path.c_str(), &err);
    if (!sink) {
        if (error)
            *error = err ? err->message : "cannot create";
        if (err)
            g_error_free(err);
        return false;
    }
    GsfOutfile* ole = gsf_outfile_msole_new(sink);
    bool ok = ole && writeNode(ole, root);
    if (ole) {
        // The close stands before "&& ok" so that it runs even after a failed write; its own
        // failure counts too, as data may reach the file only then.
        ok = gsf_output_close(GSF_OUTPUT(ole)) && ok;
        g_object_unref(ole);
    }
    // The compound writer closes its sink itself.
    if (!gsf_output_is_closed(sink))
        ok = gsf_output_close(sink) && ok;
    g_object_unref(sink);
    if (!ok && error)
        *error = "write failed";
    return ok;
}

}
