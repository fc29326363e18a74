// The request queue through the real libcurl path: outcomes, time-outs on a
// manual clock, late replies and requests sent from callbacks.
#include <gtest/gtest.h>

#include "TestSupport.hpp"

namespace zandrel::testing {
namespace {

// Each extra header must bring its own "\r\n", because it is spliced in just before the Connection
// line. Content-Length is taken from the body, so a reply whose length is wrong or absent has to
// be spelled out by hand, as some cases below do.
std::string http200(const std::string& body, const std::string& extraHeaders = "") {
    return "HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nContent-Length: " + std::to_string(body.size()) +
           "\r\n" + extraHeaders + "Connection: close\r\n\r\n" + body;
}

// Members are destroyed from the bottom up: the handler goes before the client and clock it was
// built on, and the server goes last. Callbacks point into Outcome objects local to a test, which
// die before the fixture does, so a test should see its requests settled before it returns.
class Queue : public ::testing::Test {
protected:
    CannedTlsServer canned{TestPki::get().server};
    rt::ManualClock clock;
    rt::HttpClient http{rt::HttpClientOptions{TestPki::get().caFile}};
    RequestHandler handler{http, clock};

    rt::HttpRequest request() const {
        return {"https://127.0.0.1:" + std::to_string(canned.port()) + "/controller/vt_game_ctrl.php",
                {{"username", "tester"}, {"request", "{}"}}};
    }
    // Waits in real time while the manual clock stands still, so a time-out counted on that clock
    // cannot come due here.
    bool waitFor(const Outcome& o) {
        return pumpUntil([this] { handler.pump(); }, [&] { return o.calls > 0; });
    }
    // The server's count runs from the start of the test. After one answered request, waiting for
    // the next one to arrive means passing 2, not 1.
    bool waitForServer(int requests) {
        return pumpUntil([this] { handler.pump(); }, [&] { return canned.requestsRead() >= requests; });
    }
    // Moves the clock to `ms` and runs one frame's pump.
    void frameAt(int64_t ms) {
        // The clock must be set before the pump, or the pump would still see the previous frame's
        // time.
        clock.set(ms);
        handler.pump();
    }
};

TEST_F(Queue, HostileRepliesReachTheCallerAsTheirStatusAndText) {
    struct Case {
        const char* name;
        std::string bytes;
        unsigned status;
        // No value means the callback got no text at all; an empty string means a good status
        // whose body had no brace. The two must stay distinct.
        std::optional<std::string> text;
        ReplyOutcome outcome;
    };
    std::string deep = "{\"success\":1,\"data\":";
    // 100,000 lists nested in each other: code that recursed once per level could run out of stack
    // on this reply.
    deep += std::string(100000, '[') + std::string(100000, ']') + "}";
    // The expected text runs from the first brace to the end of the body. For the list case this
    // drops the leading "[" but keeps the closing "]", which is why that reply counts as
    // unreadable. Statuses 500 and 503 map to SERVER_ERROR, while 302, 404 and 600 map to plain
    // ERROR.
    const std::vector<Case> cases = {
        {"noise before the object", http200("<br/>Notice: x\n{\"success\":1}"), RequestHandler::SUCCESS,
         "{\"success\":1}", ReplyOutcome::ACCEPTED},
        {"no brace at all", http200("Service unavailable"), RequestHandler::SUCCESS, "", ReplyOutcome::UNREADABLE},
        {"empty answer", http200(""), RequestHandler::SUCCESS, "", ReplyOutcome::UNREADABLE},
        {"not JSON after the brace", http200("{success:1"), RequestHandler::SUCCESS, "{success:1",
         ReplyOutcome::UNREADABLE},
        {"a JSON list", http200("[{\"success\":1}]"), RequestHandler::SUCCESS, "{\"success\":1}]",
         ReplyOutcome::UNREADABLE},
        {"success as text 1", http200("{\"success\":\"1\"}"), RequestHandler::SUCCESS, "{\"success\":\"1\"}",
         ReplyOutcome::ACCEPTED},
        {"success true", http200("{\"success\":true}"), RequestHandler::SUCCESS, "{\"success\":true}",
         ReplyOutcome::ACCEPTED},
        {"success false", http200("{\"success\":false}"), RequestHandler::SUCCESS, "{\"success\":false}",
         ReplyOutcome::REFUSED},
        {"success 2", http200("{\"success\":2,\"msg\":\"down\"}"), RequestHandler::SUCCESS,
         "{\"success\":2,\"msg\":\"down\"}", ReplyOutcome::OTHER},
        {"success of a wrong type", http200("{\"success\":{\"v\":1}}"), RequestHandler::SUCCESS,
         "{\"success\":{\"v\":1}}", ReplyOutcome::OTHER},
        {"no success", http200("{\"msg\":\"x\"}"), RequestHandler::SUCCESS, "{\"msg\":\"x\"}", ReplyOutcome::OTHER},
        {"text that is not UTF-8", http200("{\"success\":1,\"msg\":\"\xff\xfe\"}"), RequestHandler::SUCCESS,
         "{\"success\":1,\"msg\":\"\xff\xfe\"}", ReplyOutcome::UNREADABLE},
        {"deeply nested", http200(deep), RequestHandler::SUCCESS, deep, ReplyOutcome::ACCEPTED},
        {"truncated body", "HTTP/1.1 200 OK\r\nContent-Length: 100\r\nConnection: close\r\n\r\n{\"success\":1",
         RequestHandler::ERROR, std::nullopt, ReplyOutcome::NO_ANSWER},
        {"server error status", "HTTP/1.1 500 Internal Server Error\r\nContent-Length: 13\r\n\r\n{\"success\":1}",
         RequestHandler::SERVER_ERROR, std::nullopt, ReplyOutcome::SERVER_ERROR},
        {"server unavailable", "HTTP/1.1 503 Service Unavailable\r\nContent-Length: 0\r\n\r\n",
         RequestHandler::SERVER_ERROR, std::nullopt, ReplyOutcome::SERVER_ERROR},
        {"a status past the server errors", "HTTP/1.1 600 Odd\r\nContent-Length: 0\r\n\r\n", RequestHandler::ERROR,
         std::nullopt, ReplyOutcome::NO_ANSWER},
        {"not found", "HTTP/1.1 404 Not Found\r\nContent-Length: 0\r\n\r\n", RequestHandler::ERROR, std::nullopt,
         ReplyOutcome::NO_ANSWER},
        {"a redirect is not followed", "HTTP/1.1 302 Found\r\nLocation: https://127.0.0.1:1/\r\nContent-Length: 0\r\n\r\n",
         RequestHandler::ERROR, std::nullopt, ReplyOutcome::NO_ANSWER},
        {"several megabytes, announced", http200(std::string(6 * 1024 * 1024, '{')), RequestHandler::TOO_LARGE,
         std::nullopt, ReplyOutcome::TOO_LARGE},
        {"several megabytes, unannounced",
         "HTTP/1.1 200 OK\r\nConnection: close\r\n\r\n{\"success\":1,\"x\":\"" + std::string(6 * 1024 * 1024, 'x'),
         RequestHandler::TOO_LARGE, std::nullopt, ReplyOutcome::TOO_LARGE},
        {"not HTTP at all", "hello there\r\n\r\n", RequestHandler::ERROR, std::nullopt, ReplyOutcome::NO_ANSWER},
        {"closed without a word", "", RequestHandler::ERROR, std::nullopt, ReplyOutcome::NO_ANSWER},
    };
    for (const auto& c : cases) {
        // Set before sending, since the server's thread picks its answer as soon as it has read
        // the request.
        canned.setReply(c.bytes);
        Outcome o;
        handler.sendRequest(request(), o.callback());
        ASSERT_TRUE(waitFor(o)) << c.name;
        EXPECT_EQ(o.calls, 1) << c.name;
        EXPECT_EQ(o.status, c.status) << c.name;
        EXPECT_EQ(o.text, c.text) << c.name;
        EXPECT_EQ(ServerReply::outcome(o.status, o.text), c.outcome) << c.name;
        // Walks the whole parsed tree as well, so the deeply nested reply has to survive this step
        // and not just the parser. Replies that do not parse skip it.
        if (auto reply = ServerReply::parse(o.text)) ServerInterface::displayObjectContent(*reply);
        // The cases share one handler, so each must leave the queue empty and the timer stopped
        // for the next.
        EXPECT_EQ(handler.pendingCount(), 0u) << c.name;
        EXPECT_FALSE(handler.timerRunning()) << c.name;
    }
}

TEST_F(Queue, ClosedPortAndUntrustedServerEndWithError) {
    // Same address as the usual server, but its certificate is signed by the CA that is absent
    // from the client's CA file.
    CannedTlsServer untrusted(TestPki::get().untrusted);
    untrusted.setReply(http200("{\"success\":1}"));
    for (int port : {closedPort(), untrusted.port()}) {
        Outcome o;
        handler.sendRequest({"https://127.0.0.1:" + std::to_string(port) + "/", {}}, o.callback());
        ASSERT_TRUE(waitFor(o));
        EXPECT_EQ(o.status, RequestHandler::ERROR);
        EXPECT_FALSE(o.text.has_value());
    }
    // The server counts a connection only after its handshake completes, so zero shows that the
    // client broke off before sending any request.
    EXPECT_EQ(untrusted.requestsRead(), 0) << "nothing is sent to a server that fails verification";
}

TEST_F(Queue, ARequestThatCannotStartStillEndsOnce) {
    Outcome plain, failed;
    handler.sendRequest({"http://127.0.0.1:8443/controller/vt_game_ctrl.php", {{"request", "{}"}}}, plain.callback());
    handler.failRequest(failed.callback());
    // Both calls only queue a result, so a caller can finish its own work before its callback
    // runs. The pump below delivers both without the clock moving.
    EXPECT_EQ(plain.calls + failed.calls, 0) << "never from inside the call";
    EXPECT_TRUE(handler.timerRunning());
    handler.pump();
    EXPECT_EQ(plain.calls, 1);
    EXPECT_EQ(plain.status, RequestHandler::ERROR);
    EXPECT_EQ(failed.calls, 1);
    EXPECT_EQ(failed.status, RequestHandler::ERROR);
    EXPECT_FALSE(failed.text.has_value());
    EXPECT_FALSE(handler.timerRunning());
    // Runs 61 ticks, one past the 60-second limit, to show that an ended request is not reported a
    // second time as a time-out.
    for (int t = 1000; t <= 61000; t += 1000) frameAt(t);
    EXPECT_EQ(plain.calls, 1);
    EXPECT_EQ(failed.calls, 1);
}

TEST_F(Queue, UnansweredRequestsTimeOutOnTheSameTickAndLateRepliesAreIgnored) {
    canned.setHold(true);
    Outcome first, second;
    // Pins the clock at 0, so the timer started by the first request ticks on whole seconds.
    frameAt(0);
    handler.sendRequest(request(), first.callback());
    frameAt(500);
    handler.sendRequest(request(), second.callback());
    // Both requests have to be at the server before the clock moves, so that the time-out meets
    // transfers already in flight.
    ASSERT_TRUE(waitForServer(2));
    for (int64_t t = 1000; t < 60000; t += 1000) frameAt(t);
    // One millisecond short of the 60th tick: 59 ticks have run and both requests must still be
    // waiting.
    frameAt(59999);
    EXPECT_EQ(first.calls + second.calls, 0);
    EXPECT_EQ(handler.pendingCount(), 2u);
    frameAt(60000);
    EXPECT_EQ(first.calls, 1);
    EXPECT_EQ(first.status, RequestHandler::TIMEOUT);
    EXPECT_FALSE(first.text.has_value());
    EXPECT_EQ(second.calls, 1) << "the second request expires on the first one's 60th tick, 59.5 s after it was sent";
    EXPECT_EQ(second.status, RequestHandler::TIMEOUT);
    EXPECT_EQ(handler.pendingCount(), 0u);
    EXPECT_FALSE(handler.timerRunning());
    // Given up on, the transfers end with the request and free their connections.
    EXPECT_TRUE(pumpUntil([this] { handler.pump(); },
                          [this] { return canned.heldOpen() == 0 && http.activeTransfers() == 0; }, 2000));

    // An answer after all reaches nobody.
    canned.release(http200("{\"success\":1}"));
    // The held connections closed in the step above, so these bytes have no one to go to and the
    // counts and status must stay as they were.
    EXPECT_TRUE(pumpUntil([this] { handler.pump(); }, [this] { return http.activeTransfers() == 0; }));
    EXPECT_EQ(first.calls, 1);
    EXPECT_EQ(second.calls, 1);
    EXPECT_EQ(first.status, RequestHandler::TIMEOUT);
}

// Four uploads that the server holds without an answer: a login, another
// kind of request, is answered beside them, and when the queue gives up on
// the uploads their connections close at once.
TEST_F(Queue, StalledUploadsNeitherStarveALoginNorOutliveTheQueue) {
    const std::string accepted =
        R"({"success":1,"data":{"account":{"user":{"username":"tester","first_name":"Tess","last_name":"Ter"},)"
        R"("assignment":{"count":2},"session_code":"s-1"}}})";
    canned.setReply(http200(accepted));
    // Only a body containing this text is held; the login body lacks it and gets the reply set
    // above.
    canned.holdWhere("upload_ingame_data");
    FakeProfile profile;
    ServerInterface client(handler, {"https://127.0.0.1:" + std::to_string(canned.port()), TEST_SALT, TEST_SEPARATOR},
                           &profile);
    frameAt(0);
    // Sized once, because each callback keeps a pointer to its element; growing the vector later
    // could move the elements away.
    std::vector<Outcome> uploads(4);
    for (auto& upload : uploads) client.uploadData(upload.callback());
    // Four held connections prove that every upload is stalled at the server before the login is
    // sent.
    ASSERT_TRUE(pumpUntil([this] { handler.pump(); }, [this] { return canned.heldOpen() == 4; }));

    Outcome login;
    client.login("tester", "secret-1", login.callback());
    // The clock stays at 0 during this wait, so no upload can time out and make room. The login
    // has to get through beside them within 5 real seconds.
    ASSERT_TRUE(pumpUntil([this] { handler.pump(); }, [&] { return login.calls > 0; }, 5000))
        << "the login waits behind the stalled uploads";
    EXPECT_EQ(ServerReply::readLogin(login.status, login.text).outcome, ReplyOutcome::ACCEPTED);
    EXPECT_EQ(canned.heldOpen(), 4);

    // The first upload started the timer at 0, so the tick at 60000 is the 60th and ends all four.
    for (int64_t t = 1000; t <= 60000; t += 1000) frameAt(t);
    for (const auto& upload : uploads) {
        EXPECT_EQ(upload.calls, 1);
        EXPECT_EQ(upload.status, RequestHandler::TIMEOUT);
    }
    EXPECT_TRUE(pumpUntil([this] { handler.pump(); },
                          [this] { return canned.heldOpen() == 0 && http.activeTransfers() == 0; }, 2000))
        << "a request given up on keeps its connection";
}

// A queue that goes away while its requests are in flight on the shared
// client: the answers arrive after it, and nothing reaches its callbacks.
TEST_F(Queue, AQueueDestroyedWithRequestsInFlightHearsNothingLate) {
    canned.setHold(true);
    Outcome first, second;
    // A second queue on the fixture's client, so that it can be destroyed while the client lives
    // on.
    auto queue = std::make_unique<RequestHandler>(http, clock);
    queue->sendRequest(request(), first.callback());
    queue->sendRequest(request(), second.callback());
    // Nothing is pumped here: the requests must reach the server by the client's own work.
    ASSERT_TRUE(pumpUntil([] {}, [this] { return canned.requestsRead() == 2; }));
    // The queue must go while both answers are still held; releasing them first would let them
    // arrive in its lifetime.
    queue.reset();
    canned.release(http200("{\"success\":1}"));
    // With the queue gone, the client is pumped directly to take in the finished transfers. Both
    // Outcome objects are still alive, so a stray callback would show in their counts.
    EXPECT_TRUE(pumpUntil([this] { http.pump(); }, [this] { return http.activeTransfers() == 0; }));
    EXPECT_EQ(first.calls + second.calls, 0);
}

TEST_F(Queue, ARequestSentFromACallbackJoinsTheRunningTimer) {
    canned.setReply(http200("{\"success\":1}"));
    Outcome followUp;
    int firstCalls = 0;
    frameAt(0);
    handler.sendRequest(request(), [&](unsigned status, const std::optional<std::string>&) {
        ++firstCalls;
        EXPECT_EQ(status, RequestHandler::SUCCESS);
        EXPECT_EQ(handler.pendingCount(), 1u) << "the answered request is still queued in its callback";
        // Switched on before the follow-up is sent, so that one is held; the first request already
        // has its answer.
        canned.setHold(true);
        // Adds to the queue while the handler is still delivering from it, so delivery has to cope
        // with the queue growing under it.
        handler.sendRequest(request(), followUp.callback());
    });
    // The answer is delivered, and the follow-up sent, at 500 on a timer begun at 0. The follow-up
    // therefore expires at 60000, after 59.5 s; a restarted timer would end it only at 60500.
    clock.set(500);
    ASSERT_TRUE(pumpUntil([this] { handler.pump(); }, [&] { return firstCalls > 0; }));
    EXPECT_EQ(handler.pendingCount(), 1u);
    EXPECT_TRUE(handler.timerRunning());
    ASSERT_TRUE(waitForServer(2));
    for (int64_t t = 1000; t < 60000; t += 1000) frameAt(t);
    EXPECT_EQ(followUp.calls, 0);
    frameAt(60000);
    EXPECT_EQ(followUp.calls, 1);
    EXPECT_EQ(followUp.status, RequestHandler::TIMEOUT);
    EXPECT_EQ(firstCalls, 1);
    // An empty release still counts as one: a connection still held ends without writing anything.
    canned.release("");
}

TEST_F(Queue, TheNextRequestAfterAnEmptyQueueStartsAFreshTimer) {
    canned.setReply(http200("{\"success\":1}"));
    Outcome answered;
    frameAt(0);
    handler.sendRequest(request(), answered.callback());
    ASSERT_TRUE(waitFor(answered));
    EXPECT_FALSE(handler.timerRunning());

    canned.setHold(true);
    Outcome held;
    // Half a second off the first timer's ticks. A fresh timer ticks at 31500, 32500 and so on,
    // which puts its 60th tick at 30500 + 60000 = 90500.
    frameAt(30500);
    handler.sendRequest(request(), held.callback());
    ASSERT_TRUE(waitForServer(2));
    // The last step is 89500, the 59th tick, so the request must still be open after the loop.
    for (int64_t t = 31500; t < 90500; t += 1000) frameAt(t);
    EXPECT_EQ(held.calls, 0);
    frameAt(90500);
    EXPECT_EQ(held.calls, 1);
    EXPECT_EQ(held.status, RequestHandler::TIMEOUT);
    canned.release("");
}

TEST_F(Queue, ReplyTextStartsAtTheFirstBrace) {
    // Everything after the first brace is kept; the end is not cut at a matching brace.
    EXPECT_EQ(RequestHandler::replyText("abc{\"a\":{}}"), "{\"a\":{}}");
    EXPECT_EQ(RequestHandler::replyText("{}"), "{}");
    EXPECT_EQ(RequestHandler::replyText("no object"), "");
    EXPECT_EQ(RequestHandler::replyText(""), "");
}

}  // namespace
}  // namespace zandrel::testing
