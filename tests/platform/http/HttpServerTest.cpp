// Stopping the web server while its workers still answer requests: stop
// waits for them and returns, and no connection is left suspended. A handler
// may answer later from a thread of its own; its worker serves others meanwhile.

#include "platform/http/HttpServer.h"

#include "HttpExchange.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <map>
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

TEST(HttpServer, AnAnswerGivenLaterHoldsNoWorker)
{
    std::mutex lock;
    // The waiting answers by the client that asked (the requests arrive in any order).
    std::map<std::string, platform::http::Respond> waiting;
    platform::http::HttpServerOptions options;
    options.workers = 1;
    HttpServer server(platform::http::AsyncHandler([&](const Request& r, platform::http::Respond respond) {
                          if (r.path == "/later") {
                              std::lock_guard<std::mutex> guard(lock);
                              waiting.emplace(r.params.find("client")->second, std::move(respond));
                              return;
                          }
                          respond(Response{200, "text/plain", "now"});
                      }),
                      options);
    ASSERT_TRUE(server.listen("127.0.0.1", 0));
    ASSERT_TRUE(server.start());
    auto get = [&server](const std::string& path) {
        return testsupport::httpExchange(
            server.port(), "GET " + path + " HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n", 30000);
    };
    std::vector<std::string> later(3);
    std::vector<std::thread> clients;
    for (size_t i = 0; i < later.size(); ++i)
        clients.emplace_back([&get, &later, i] { later[i] = get("/later?client=" + std::to_string(i)); });
    auto waitingCount = [&] {
        std::lock_guard<std::mutex> guard(lock);
        return waiting.size();
    };
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (waitingCount() < 3 && std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    ASSERT_EQ(waitingCount(), 3u);
    // The only worker is free while three answers wait.
    EXPECT_EQ(get("/now").rfind("HTTP/1.1 200", 0), 0u);
    {
        std::lock_guard<std::mutex> guard(lock);
        waiting.at("0")(Response{200, "text/plain", "later"});
        waiting.at("0")(Response{500, "text/plain", "twice"}); // a second answer goes nowhere
    }
    clients[0].join();
    EXPECT_EQ(later[0].rfind("HTTP/1.1 200", 0), 0u) << later[0];
    EXPECT_NE(later[0].find("later"), std::string::npos);
    // Those still waiting when the server stops are refused; their answers
    // after that go nowhere.
    server.stop();
    for (size_t i = 1; i < clients.size(); ++i) {
        clients[i].join();
        EXPECT_EQ(later[i].rfind("HTTP/1.1 503", 0), 0u) << later[i].substr(0, 60);
    }
    std::lock_guard<std::mutex> guard(lock);
    for (auto& [client, respond] : waiting)
        respond(Response{200, "text/plain", "too late"});
}

}
