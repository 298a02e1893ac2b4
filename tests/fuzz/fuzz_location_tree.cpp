// The location files: the input serves as the main file and as the room file
// that any url names; the tree it gives is walked from the root.

#include "atrium/locations/CgLocationMgr.h"

#include "FuzzSupport.h"

#include <string>

namespace {

// Set once by the initializer; each input writes its two files here anew.
std::string g_folder;

// Adds a main file and a room file as separate seeds. The url in the main one must be r.xml, the
// name under which the input is written a second time.
void writeSeeds(int* argc, char*** argv)
{
    fuzz::Seeds seeds;
    const std::string main = R"(<config><locations>
<location attribute="POKER" ids="1" count="1"><location attribute="zone" ids="10" count="1" serviceType="1">
<location attribute="room" ids="1001" count="1"><location url="r.xml" ids="1001"/></location>
<location ids="1002,0,1003" count="2"><attribute>room</attribute><name>n</name></location>
</location></location></locations></config>)";
    const std::string room = R"(<config><locations><version>1</version>
<location attribute="table" count="2"><location attribute="chair" capacity="1" count="4"/></location>
</locations></config>)";
    seeds.add(fuzz::Bytes(main.begin(), main.end()));
    seeds.add(fuzz::Bytes(room.begin(), room.end()));
    for (std::string token : {"<location ", "</location>", "ids=\"", "count=\"", "url=\"r.xml\"", "capacity=\"",
                              "<config><locations>"})
        seeds.addToken(fuzz::Bytes(token.begin(), token.end()));
    fuzz::addSeeds(argc, argv, "fuzz_location_tree", seeds);
}

// Asks the tree about a node, then does the same for its children. The answers are not compared
// with anything; the calls themselves are the test. At most 64 children of a node are visited, and
// depth 64 is the last, which bounds the recursion.
void walk(CgLocationMgr& tree, uint32_t id, int depth)
{
    uint32_t ids[64];
    int n = tree.getChildIds(id, ids, 64);
    CgLocationInfo info;
    tree.getInfo(id, info);
    uint32_t parent = 0;
    tree.getParentId(id, parent);
    tree.getServiceAncestorId(id, parent);
    // Added and removed again before the children are visited, so that user 7 is placed on one
    // node at a time.
    tree.addUser(id, 7);
    tree.removeUser(id, 7);
    for (int i = 0; i < n && depth < 64; ++i)
        walk(tree, ids[i], depth + 1);
}

}

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    fuzz::quietLogs();
    g_folder = fuzz::scratchFolder("fuzz_location_tree");
    writeSeeds(argc, argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::vector<uint8_t> bytes(data, data + size);
    fuzz::writeFile(g_folder + "/m.xml", bytes);
    // The same bytes under both names, so a file whose url is r.xml leads back to its own text.
    fuzz::writeFile(g_folder + "/r.xml", bytes);
    CgLocationMgr tree;
    // Set before the load, because a few bytes such as a large count can ask for a huge number of
    // nodes.
    tree.setNodeLimit(20000);
    tree.load((g_folder + "/m.xml").c_str(), g_folder);
    // The walk also runs when the load failed, on whatever the tree then holds.
    walk(tree, 0, 0);
    return 0;
}
