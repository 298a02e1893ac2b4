// The XML reader: configuration and location files through CzXmlTree and its
// path queries, and the records file the result movies are given.

#include "FuzzSupport.h"

#include "foundation/xml/CzXmlTree.h"
#include "platform/movie/RecordTableMovie.h"

#include <string>

// Gives each input to two readers in turn: the XML tree, whose nodes, values and properties are
// walked when it builds, and then the records movie. The return values are dropped, since the aim
// is only to run the code. The movie gets the text even when the tree refuses it.
extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    fuzz::quietLogs();
    fuzz::Seeds seeds;
    const char* documents[] = {
        "<?xml version=\"1.0\" encoding=\"utf-8\"?><config><server ip=\"127.0.0.1\" port=\"9000\"/>"
        "<property name=\"a\">1</property></config>",
        "<locations><location id=\"1\" name=\"\xE5\xA4\xA7\xE5\x8E\x85\"><location id=\"12\"/></location></locations>",
        "<records><players><player><nikename>\xE7\x8E\x8B</nikename></player></players>"
        "<record><hand>1</hand><score>-20</score></record></records>",
    };
    for (const char* d : documents)
        seeds.addText(d);
    seeds.addTextTokens({"<property", "</", "/>", "<![CDATA[", "&#x", "<!--"});
    fuzz::addSeeds(argc, argv, "fuzz_xml", seeds);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string text(reinterpret_cast<const char*>(data), size);
    NzFoundation::CzXmlTree tree;
    // Only a pointer is passed, so the tree's text ends at the first zero byte, while the movie
    // below gets the whole string.
    if (tree.build(text.c_str())) {
        // The first three paths match the seed documents; "/dummy" matches none of them.
        for (const char* path : {"/config/server", "/locations/location", "/records/record", "/dummy", "/"}) {
            NzFoundation::CzXmlNodeList list = tree.getNodes(path);
            // The cap bounds the work per input: of 1000 matching nodes, 64 are read.
            for (size_t i = 0; i < list.count() && i < 64; ++i) {
                (void)list.getValue(i);
                (void)list.getTextUtf8(i);
                NzFoundation::CzXmlNodeList properties = tree.getProperties(list, i);
                (void)properties.count();
            }
            (void)tree.selectNodes(path).count();
        }
        (void)tree.textAt("/config/server");
    }
    platform::movie::RecordTableMovie records(platform::movie::RecordTableMovie::Kind::History);
    records.setDocument(text);
    return 0;
}
