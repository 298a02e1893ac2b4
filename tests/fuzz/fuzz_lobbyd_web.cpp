// The community web service's pages and forms: a request line, a form body,
// and the answer built from them. Inputs are "METHOD PATH?QUERY\nBODY".

#include "servers/lobbyd/WebService.h"

#include "FuzzSupport.h"

#include <memory>

namespace {
// Points at the static service made by the initializer and does not own it.
lobbyd::WebService* g_web = nullptr;
}

// Opens the account database, adds the one account that the seeds log in with, and only then moves
// the store into the service.
extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    fuzz::quietLogs();
    std::string db = fuzz::scratchFolder("fuzz_lobbyd_web") + "/accounts.db";
    std::string error;
    auto store = lobbyd::AccountStore::open(db, error);
    store->create("alice", "secret99", lobbyd::HashCost::minimal());
    // Static, so that it is built once and outlives this function.
    static lobbyd::WebService web(std::move(store), lobbyd::WebOptions{"1.0.0", lobbyd::HashCost::minimal()});
    g_web = &web;
    const char* seeds[] = {
        "POST /GameDBService/free_reg/free.jsp\nusername=bob_1&password=secret99&password2=secret99&domain=1",
        "GET /GameDBService/free_reg/free.jsp?domain=1\n",
        "POST /login/token\nusername=alice&password=secret99",
        "GET /ZURuvuRudore/servlet/messageList.zr?token=00&toname=bob\n",
        "POST /ZURuvuRudore/servlet/sendMessage.zr\nsession=00&toname=alice&text=hi%20there",
        "POST /ZURuvuRudore/servlet/updateInformation.zr\nusername=alice&toname=FriendStat&title=t&content=a%2C&token=1",
        "GET /matchroom/room_info/matchroom_info_301.xml\n",
        "POST /atrium/LocationCfg/update.xml\n",
        "GET /orvanelogin.php?token=abc\n",
        "GET /ZURuvuRudore/csMatch/csMatchLogin.zr?seq=1&domain=1&token=00\n",
        "POST /ZURuvuRudore/csMatch/csMatchLogin.zr\nsession=00&take=1",
        "POST /ZURuvuRudore/servlet/shortMsgCount.zr\nsession=00",
    };
    fuzz::Seeds corpus;
    // The copy into a string ends at the terminating zero, which therefore does not become part of
    // the seed.
    for (std::string s : seeds)
        corpus.add(fuzz::Bytes(s.begin(), s.end()));
    fuzz::addSeeds(argc, argv, "fuzz_lobbyd_web", corpus);
    return 0;
}

// Takes the text apart by hand into the request that the service handles, with no socket and no
// HTTP parser between. No input is refused: missing parts are left empty.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::string text(reinterpret_cast<const char*>(data), size);
    size_t newline = text.find('\n');
    // Without a line end newline is npos, so the whole text becomes the line and the body stays
    // empty.
    std::string line = text.substr(0, newline);
    std::string body = newline == std::string::npos ? std::string() : text.substr(newline + 1);
    // "GET /a?b=1" splits into the method "GET" and the target "/a?b=1". A line without a blank is
    // all method, with an empty target and path.
    size_t blank = line.find(' ');
    platform::http::Request r;
    r.method = line.substr(0, blank);
    std::string target = blank == std::string::npos ? std::string() : line.substr(blank + 1);
    size_t query = target.find('?');
    // The path is cut at the question mark before it is decoded, so an encoded one stays in the
    // path: "/a%3Fb?x=1" gives the path "/a?b" and the query "x=1".
    r.path = platform::http::urlDecode(target.substr(0, query));
    if (query != std::string::npos)
        platform::http::parseForm(target.substr(query + 1), r.params);
    if (r.method == "POST") {
        // As the server splits them: the body's fields alone, and all together.
        platform::http::parseForm(body, r.form);
        r.params.insert(r.form.begin(), r.form.end());
    }
    // One service and one database answer all inputs of a run, so text stored by one input can
    // turn up in the page of a later one. The check below compares only the start of the content
    // type, so a charset after it does not matter.
    platform::http::Response out = g_web->handle(r);
    // Nothing typed may come back as markup.
    if (out.contentType.rfind("text/html", 0) == 0 && out.body.find("<script") != std::string::npos)
        __builtin_trap();
    return 0;
}
