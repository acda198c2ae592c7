// HTTP requests on the server's port: answered one at a time in the order asked, whatever
// follows them on the connection and however early their connection ends.
#include "raw_http.h"
#include "server_process.h"

#include <QTcpSocket>

#include <chrono>
#include <random>
#include <thread>

using namespace cloud;
using namespace cloud_testing;
using namespace server_testing;

namespace {

// The raw requests that once ended the server: a request answered on a worker, and right
// behind it on the same connection bytes that are no request.
const QByteArray kIdentityThenJunk =
    "POST /auth/sendCode HTTP/1.1\r\nHost: x\r\nTransfer-Encoding: identity\r\n\r\n0\r\n\r\n";
// Content-Length covers just the two bytes "{}", so the "0" and the blank line after it are read
// as the start of another request.
const QByteArray kBodyThenJunk =
    "POST /functions/staffLogin HTTP/1.1\r\nHost: x\r\nContent-Length: 2\r\n\r\n{}0\r\n\r\n";

// The length is taken from `body`, so whatever a test appends to the result counts as the next
// request on the connection.
QByteArray post(const QByteArray &path, const QByteArray &body) {
    return "POST " + path + " HTTP/1.1\r\nHost: h\r\nContent-Length: " + QByteArray::number(body.size()) + "\r\n\r\n" +
           body;
}

// The bodies of the answers in `bytes`, in the order they came.
QList<QByteArray> bodiesOf(QByteArray bytes) {
    // Each turn takes one answer off the front: it finds the blank line that ends the head, reads
    // the length from the head, cuts out that many bytes and drops the whole answer. It stops when
    // no complete head is left.
    QList<QByteArray> bodies;
    while (true) {
        const qsizetype end = bytes.indexOf("\r\n\r\n");
        if (end < 0) break;
        // Only this copy of the head is lowercased, so the header is found in whatever case it was
        // sent, while the body is cut from the untouched bytes.
        const QByteArray head = bytes.left(end).toLower();
        const qsizetype at = head.indexOf("content-length: ");
        // 16 is the length of "content-length: ", so the number is what stands between there and
        // the line's end. Without that header the length is 0 and an empty body is added, which
        // keeps the list in step with the answers.
        const qsizetype length = at < 0 ? 0 : head.mid(at + 16, head.indexOf("\r\n", at) - at - 16).toLongLong();
        bodies.append(bytes.mid(end + 4, length));
        bytes.remove(0, end + 4 + length);
    }
    return bodies;
}

class HttpRequests : public ::testing::TestWithParam<Backend> {
protected:
    void SetUp() override {
        if (GetParam() == Backend::Postgres) REQUIRE_POSTGRES();
        world = std::make_unique<ServerWorld>(GetParam());
        // Answered on a worker after a while, so what follows on the connection is there first.
        const auto slow = [](QByteArray name) {
            // The handler keeps its own copy of the prefix, because the parameter of `slow` is
            // gone by the time a request arrives.
            return [name](web::Request request) -> QCoro::Task<web::Response> {
                std::this_thread::sleep_for(std::chrono::milliseconds(30));
                // Prefix and body are echoed so a test can see which route answered which request:
                // "{}" sent to /functions/staffLogin comes back as "/functions/:{}".
                co_return web::Response{400, "text/plain", name + ":" + request.body};
            };
        };
        for (const char *prefix : {"/auth/", "/functions/", "/storage/", "/pay/"})
            world->server->addHttpRoute(QHttpServerRequest::Method::Post, prefix, slow(prefix));
        // This route doesn't sleep, so its answer is ready before that of a slow request asked
        // earlier and would overtake it if order weren't kept.
        world->server->addHttpRoute(QHttpServerRequest::Method::Post, "/fast",
                                    [](web::Request request) -> QCoro::Task<web::Response> {
                                        co_return web::Response{200, "text/plain", "fast:" + request.body};
                                    });
    }

    // The server still serves: a device signs in, writes and reads, and a request is answered.
    void expectStillServing() {
        ASSERT_TRUE(world->server);
        NetDevice device = world->device(world->tokens->issue("r1"));
        await(device.db.doc("restaurants/r1/bills/B-1").set({{"total", 12.5}}));
        EXPECT_EQ(await(device.db.doc("restaurants/r1/bills/B-1").get(Source::Server)).get("total").toDouble(), 12.5);
        // The bytes behind the request are refused with an empty answer, hence the second, empty
        // body.
        EXPECT_EQ(bodiesOf(exchange(world->server->port(), post("/fast", "x") + "0\r\n\r\n")),
                  (QList<QByteArray>{"fast:x", {}}));
    }

    std::unique_ptr<ServerWorld> world;
};

TEST_P(HttpRequests, ARequestAnsweredOnAWorkerOutlivesTheConnectionThatAskedIt) {
    const quint16 port = world->server->port();
    for (int i = 0; i < 5; ++i) {
        // Answered in turn, then the bytes behind it are refused and the connection closed.
        EXPECT_TRUE(
            exchange(port, kIdentityThenJunk).startsWith("HTTP/1.1 400 Bad Request\r\nContent-Type: text/plain"));
        // Both answers here have status 400, the route's own and the refusal of the junk. They are
        // told apart by the echoed body of the first and by the empty, closing answer of the
        // second. value(0) gives an empty array if no answer came, so the check fails instead of
        // indexing past the end.
        const QByteArray answer = exchange(port, kBodyThenJunk);
        EXPECT_EQ(bodiesOf(answer).value(0), "/functions/:{}") << answer.toStdString();
        EXPECT_TRUE(answer.contains("HTTP/1.1 400 Bad Request\r\nContent-Length: 0\r\nConnection: close"));
        // Gone before the worker is done.
        exchange(port, kIdentityThenJunk, true);
        exchange(port, kBodyThenJunk, true);
    }
    // The server runs inside the test's own process, so this also shows that late answers to the
    // abandoned connections did no harm.
    expectStillServing();
}

TEST_P(HttpRequests, PipelinedRequestsAreAnsweredInTheOrderAsked) {
    // Slow and fast requests alternate around one that has no route, all in a single run of bytes.
    // The last asks for the connection to be closed, which marks the end of the answers.
    const QByteArray asked = post("/functions/a", "1") + post("/fast", "2") +
                             "GET /nothing HTTP/1.1\r\nHost: h\r\n\r\n" + post("/storage/b", "3") +
                             "POST /fast HTTP/1.1\r\nHost: h\r\nContent-Length: 1\r\nConnection: close\r\n\r\n4";
    const QByteArray answer = exchange(world->server->port(), asked);
    EXPECT_EQ(bodiesOf(answer), (QList<QByteArray>{"/functions/:1", "fast:2", {}, "/storage/:3", "fast:4"}))
        << answer.toStdString();
    // Counting status lines catches an answer too many or too few; the empty third body belongs to
    // the 404.
    EXPECT_EQ(answer.count("HTTP/1.1 "), 5);
    EXPECT_TRUE(answer.contains("HTTP/1.1 404 Not Found"));
}

TEST_P(HttpRequests, ASenderWaitingToSendItsBodyIsToldToGoOn) {
    QTcpSocket socket;
    socket.connectToHost(QHostAddress::LocalHost, world->server->port());
    ASSERT_TRUE(socket.waitForConnected(3000));
    // Only the head is sent, announcing four bytes that are held back until the server says to go
    // on.
    socket.write("POST /fast HTTP/1.1\r\nHost: h\r\nExpect: 100-continue\r\nContent-Length: 4\r\n\r\n");
    QByteArray answer;
    ASSERT_TRUE(waitUntil([&] {
        answer += socket.readAll();
        return answer.contains("\r\n\r\n");
    }));
    // The whole text must match: the interim answer comes alone, with nothing from the route
    // before the body has arrived.
    EXPECT_EQ(answer, "HTTP/1.1 100 Continue\r\n\r\n");
    socket.write("body");
    EXPECT_TRUE(waitUntil([&] {
        answer += socket.readAll();
        return answer.endsWith("fast:body");
    })) << answer.toStdString();
}

TEST_P(HttpRequests, HundredsOfPipelinedTruncatedAndMalformedRequestsLeaveTheServerServing) {
    // The fixed seed makes the same choices on every run, so a failure can be repeated.
    std::mt19937 random(88);
    const QList<QByteArray> good = {kIdentityThenJunk,          kBodyThenJunk,
                                    post("/functions/x", "{}"), post("/pay/y", "{\"a\":1}"),
                                    post("/fast", "z"),         "GET / HTTP/1.1\r\nHost: h\r\n\r\n"};
    // These break the framing in different ways: a negative length, two lengths that disagree, one
    // too large for 64 bits, a request line without a version. The entry with zero bytes is given
    // its size, since a plain string would end at the first zero.
    const QList<QByteArray> bad = {
        "\x16\x03\x01\x02\x00\x01\x00\x01\xfc\x03\x03",
        "POST /functions/x HTTP/1.1\r\nContent-Length: -5\r\n\r\n",
        "POST /functions/x HTTP/1.1\r\nContent-Length: 2\r\nContent-Length: 3\r\n\r\nabc",
        "POST /functions/x HTTP/1.1\r\nTransfer-Encoding: chunked\r\n\r\n2\r\n{}\r\n0\r\n\r\n",
        "POST /functions/x HTTP/1.1\r\n folded: header\r\n\r\n",
        "POST /functions/x HTTP/9.9\r\n\r\n",
        "POST http://elsewhere/functions/x HTTP/1.1\r\n\r\n",
        "POST /functions/x\r\n\r\n",
        QByteArray("POST /functions/x HTTP/1.1\r\nX: \0\0\0\r\n\r\n", 36),
        "POST /storage/x HTTP/1.1\r\nContent-Length: 99999999999999999999\r\n\r\n",
        "\r\n\r\n\r\n\r\n",
        "GET /../../etc/passwd HTTP/1.1\r\n\r\n",
    };
    const quint16 port = world->server->port();
    int sent = 0;
    std::vector<std::unique_ptr<QTcpSocket>> open;
    for (int connection = 0; connection < 60; ++connection) {
        QByteArray bytes;
        const int requests = 1 + int(random() % 8);
        for (int r = 0; r < requests; ++r, ++sent) {
            // Two picks in three come from `good`. One in five is then cut to between nothing and
            // one byte less than its size, and the bytes of the next request are taken for the
            // missing rest.
            const QByteArray &pick = random() % 3 ? good[random() % good.size()] : bad[random() % bad.size()];
            // Now and then cut short, anywhere.
            bytes += random() % 5 ? pick : pick.left(qsizetype(random() % pick.size()));
        }
        auto socket = std::make_unique<QTcpSocket>();
        socket->connectToHost(QHostAddress::LocalHost, port);
        if (!socket->waitForConnected(3000)) continue;
        socket->write(bytes);
        socket->flush();
        // Some hang up at once, some later, some stay until the end.
        if (random() % 3 == 0) socket->abort();
        open.push_back(std::move(socket));
        // At eleven sockets the five oldest are destroyed, which closes them whether or not their
        // answers have come, and six stay open.
        if (open.size() > 10) open.erase(open.begin(), open.begin() + 5);
        QCoreApplication::processEvents();
    }
    // Sixty connections of one to eight requests make about 270 on average, so this guards against
    // a run that tested too little.
    EXPECT_GE(sent, 200);
    // The condition never holds, so this is simply a wait of 300 ms.
    waitUntil([] { return false; }, 300);  // the workers' answers come back to closed connections
    open.clear();
    // The sockets just closed get time to be noticed by the server before it is asked to serve
    // again.
    waitUntil([] { return false; }, 200);
    expectStillServing();
}

INSTANTIATE_TEST_SUITE_P(Storages, HttpRequests, ::testing::Values(Backend::Sqlite, Backend::Postgres), backendName);

#ifdef ZERBANO_CLOUD_EXECUTABLE

// The real server, with its real routes, sent the bytes that once ended it.
TEST(HttpRequestsProcess, TheRequestsThatOnceEndedTheServerAreAnsweredAndItServesOn) {
    // Here the server is a process of its own, so if it ended, running() would tell and the test
    // itself would go on.
    ServerProcess server({});
    ASSERT_GT(server.port(), 0) << server.output().toStdString();
    const quint16 port = quint16(server.port());
    for (int i = 0; i < 5; ++i) {
        EXPECT_TRUE(exchange(port, kIdentityThenJunk).startsWith("HTTP/1.1 400")) << server.output().toStdString();
        // Any 4xx will do, because the real route decides how it refuses an empty login.
        EXPECT_TRUE(exchange(port, kBodyThenJunk).startsWith("HTTP/1.1 4")) << server.output().toStdString();
        exchange(port, kIdentityThenJunk, true);
        exchange(port, kBodyThenJunk, true);
    }
    // Answers still being worked on for the dropped connections get time to finish, so that an end
    // they caused would be seen by the check below.
    waitUntil([] { return false; }, 300);
    ASSERT_TRUE(server.running()) << server.output().toStdString();
    NetDevice device = deviceOn(port);
    ASSERT_TRUE(device.link->isOnline());
    // The device has not signed in, so a refusal is the right answer, and getting one shows that
    // the server still handles requests.
    EXPECT_EQ(failure(device.db.doc("restaurants/r1").get(Source::Server)), ErrorCode::Unauthenticated);
}

#endif

}  // namespace
