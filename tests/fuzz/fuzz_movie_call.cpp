// The movie call bridge, both sides: the external-call XML a movie sends and
// returns as the programs read it (toolkit) and as the movie host reads the
// programs' requests (platform). A request that parses, once written again,
// reads back to what writes the same text (the writer makes text that its
// reader keeps).

#include "FuzzSupport.h"

#include "platform/movie/MovieXml.h"
#include "toolkit/flash/CuFlashCall.h"

#include <string>

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    fuzz::quietLogs();
    fuzz::Seeds seeds;
    const char* calls[] = {
        "<invoke name=\"onOk\" returntype=\"xml\"><arguments><string>a&amp;b</string><number>3.5</number>"
        "<true/><null/><array><property id=\"0\"><number>1</number></property></array>"
        "<object><property id=\"k\"><string>v</string></property></object></arguments></invoke>",
        "<string>\xE7\x8E\x8B</string>",
        "<number>-12</number>",
    };
    for (const char* c : calls)
        seeds.addText(c);
    seeds.addTextTokens({"<invoke name=\"", "<arguments>", "<property id=\"", "<undefined/>", "&#32;"});
    fuzz::addSeeds(argc, argv, "fuzz_movie_call", seeds);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string text(reinterpret_cast<const char*>(data), size);
    // The programs' side.
    NzFoundation::CzString name;
    CuArgumentList args;
    const NzFoundation::CzString request = NzFoundation::CzString::fromUtf8View(text);
    if (parseMovieCall(request, name, args)) {
        const NzFoundation::CzString written = buildInvokeRequest(name, args);
        NzFoundation::CzString again;
        CuArgumentList reread;
        if (!parseMovieCall(written, again, reread) || !(buildInvokeRequest(again, reread) == written))
            __builtin_trap();
    }
    (void)parseReturnXml(request);
    // The movie host's side.
    std::string movieName;
    platform::movie::MovieArgs movieArgs;
    if (platform::movie::parseInvoke(text, movieName, movieArgs)) {
        const std::string written = platform::movie::invokeXml(movieName, movieArgs);
        std::string again;
        platform::movie::MovieArgs reread;
        if (!platform::movie::parseInvoke(written, again, reread) || platform::movie::invokeXml(again, reread) != written)
            __builtin_trap();
    }
    (void)platform::movie::parseReturnValue(text);
    return 0;
}
