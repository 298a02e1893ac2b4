// Stopping the web server while its workers still answer requests: stop
// waits for them and returns, and no connection is left suspended.

#include "platform/http/HttpServer.h"

#include "HttpExchange.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

namespace {

using platform::http::HttpServer;
using platform::http::Request;
using platform::http::Response;

TEST(HttpServer, StopsWhileRequestsAreInTheWorkersHands)
{
    std::mutex lock;
    std::condition_variable changed;
    int inside = 0;
    bool release = false;
    platform::http::HttpServerOptions options;
    options.workers = 2;
    HttpServer server(
        [&](const Request&) {
            std::unique_lock<std::mutex> guard(lock);
            ++inside;
            changed.notify_all();
            changed.wait(guard, [&] { return release; });
            return Response{200, "text/plain", "done"};
        },
        options);
    ASSERT_TRUE(server.listen("127.0.0.1", 0));
    ASSERT_TRUE(server.start());
    // Two requests held by the workers, two more queued behind them.
    std::vector<std::string> answers(4);
    std::vector<std::thread> clients;
    for (auto& answer : answers)
        clients.emplace_back([&server, &answer] {
            answer = testsupport::httpExchange(server.port(), "GET /x HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n", 30000);
        });
    {
        std::unique_lock<std::mutex> guard(lock);
        ASSERT_TRUE(changed.wait_for(guard, std::chrono::seconds(30), [&] { return inside == 2; }));
    }
    std::thread stopper([&server] { server.stop(); });
    {
        std::lock_guard<std::mutex> guard(lock);
        release = true;
    }
    changed.notify_all();
    stopper.join();
    for (auto& client : clients)
        client.join();
    // Answered, refused, or closed with the server: never anything else.
    for (const std::string& answer : answers)
        EXPECT_TRUE(answer.empty() || answer.rfind("HTTP/1.1 200", 0) == 0 || answer.rfind("HTTP/1.1 503", 0) == 0)
            << answer.substr(0, 60);
}

}
