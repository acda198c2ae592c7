// zerbano-cloud's settings from options and environment, its secret, and the executable itself.
#include "server_process.h"

#include "cloud/server/server_settings.h"
#include "core/security/pin_hash.h"

#include <QFile>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QProcess>
#include <QTcpServer>

#include <csignal>

using namespace cloud;
using namespace cloud::server;
using namespace cloud_testing;
using namespace server_testing;

namespace {

// The parser expects the program name first, as in main's arguments, so it is put in front here.
// The default environment is an empty one, so variables set on the machine running the tests
// cannot change a result.
ServerSettings parse(const QStringList &args, const QProcessEnvironment &env = {}) {
    bool help = false;
    return parseServerSettings(QStringList{"zerbano-cloud"} + args, env, &help);
}

TEST(ServerSettings, OptionsWinOverTheEnvironmentAndBadOnesAreRefused) {
    QProcessEnvironment env;
    env.insert("ZERBANO_CLOUD_LISTEN", "127.0.0.1:9001");
    env.insert("ZERBANO_CLOUD_DATA", "/srv/cloud");
    EXPECT_EQ(parse({}, env).port, 9001);
    EXPECT_EQ(parse({"--listen", "127.0.0.1:9002"}, env).port, 9002);
    // An IPv6 address stands in brackets to keep its colons apart from the one before the port.
    // This case also covers the form that joins option and value with an equals sign.
    EXPECT_EQ(parse({"--listen=[::1]:9003"}, env).address, QHostAddress::LocalHostIPv6);
    // Only the data folder is given, so the database and the secret file both take their paths
    // from it.
    const ServerSettings s = parse({}, env);
    EXPECT_EQ(s.storage, "sqlite:/srv/cloud/cloud.sqlite");
    EXPECT_EQ(s.secretFile, "/srv/cloud/token_secret");
    EXPECT_EQ(parse({}).port, 8765);
    EXPECT_TRUE(parse({}).address.isLoopback());
    EXPECT_EQ(parse({}).maxUnsentBytes, 8 * 1024 * 1024);
    // The option counts in units of 1024 * 1024 bytes: 2 becomes 2097152.
    EXPECT_EQ(parse({"--max-unsent", "2"}).maxUnsentBytes, 2 * 1024 * 1024);
    EXPECT_TRUE(parse({}).trustedProxies.isEmpty());
    const QList<QPair<QHostAddress, int>> balancers{{QHostAddress("10.0.0.2"), 32}, {QHostAddress("fd00::"), 64}};
    EXPECT_EQ(parse({"--trusted-proxy", "10.0.0.2", "--trusted-proxy=fd00::/64"}).trustedProxies, balancers);
    QProcessEnvironment proxies;
    proxies.insert("ZERBANO_CLOUD_TRUSTED_PROXIES", "10.0.0.2/32, fd00::/64");
    EXPECT_EQ(parse({}, proxies).trustedProxies, balancers);
    // The option replaces the list from the variable and is not added to it: two proxies there and
    // one here give one, not three.
    EXPECT_EQ(parse({"--trusted-proxy", "10.0.0.9"}, proxies).trustedProxies.size(), 1) << "the option wins";
    // The ordering host of the printed links: none by default, the option over the variable.
    EXPECT_EQ(parse({}).orderingHost, QString());
    env.insert("ZERBANO_CLOUD_ORDERING_HOST", "order.env.test");
    EXPECT_EQ(parse({}, env).orderingHost, "order.env.test");
    // The spaces around the value are trimmed and the port is kept as part of the host.
    EXPECT_EQ(parse({"--ordering-host", " order.spice-route.test:8443 "}, env).orderingHost, "order.spice-route.test:8443");
    // The I/O threads: chosen from the CPUs unless given.
    EXPECT_EQ(parse({}).ioThreads, 0);
    EXPECT_EQ(parse({"--io-threads", "6"}).ioThreads, 6);

    // Each entry pairs arguments with words the error message must contain, so a refusal for the
    // wrong reason fails too. Note that --io-threads 0 is refused although 0 is the value when
    // nothing is given: the automatic choice is made by leaving the option out. Likewise 8MB fails
    // because only a bare number is taken, and /40 because an IPv4 prefix ends at 32.
    const std::vector<std::pair<QStringList, QString>> refused = {
        {{"--listen", "localhost"}, "--listen"},
        {{"--listen", "127.0.0.1:99999"}, "--listen"},
        {{"--listen", "0.0.0.0:8765"}, "--tls-cert"},  // plain connections stay on loopback
        {{"--tls-cert", "a.pem"}, "go together"},
        {{"--storage"}, "needs a value"},
        {{"--port", "1"}, "unknown option"},
        {{"--max-unsent", "0"}, "--max-unsent"},
        {{"--max-unsent", "8MB"}, "--max-unsent"},
        {{"--trusted-proxy", "balancer.local"}, "--trusted-proxy"},
        {{"--trusted-proxy", "10.0.0.0/40"}, "--trusted-proxy"},
        {{"--ordering-host", "https://order.example.test/"}, "--ordering-host"},
        {{"--ordering-host", "order example"}, "--ordering-host"},
        {{"--io-threads", "0"}, "--io-threads"},
        {{"--io-threads", "many"}, "--io-threads"},
    };
    for (const auto &[args, words] : refused) {
        try {
            // Must throw. If it returns, the next line records the failure and the loop goes on
            // with the remaining cases.
            parse(args);
            ADD_FAILURE() << args.join(' ').toStdString() << " was taken";
        } catch (const Error &e) {
            EXPECT_EQ(e.code(), ErrorCode::InvalidArgument);
            EXPECT_TRUE(e.message().contains(words)) << e.message().toStdString();
        }
    }
    bool help = false;
    parseServerSettings({"zerbano-cloud", "--help"}, {}, &help);
    EXPECT_TRUE(help);
}

TEST(ServerSettings, SigningSecretIsMadeOnceAndKeptPrivate) {
    QTemporaryDir dir;
    const ServerSettings s = parse({"--data", dir.path()});
    // The folder is empty, so this call makes the secret and writes it to the secret file. The
    // second call has to return the same bytes, or tokens signed before a restart would no longer
    // verify after it.
    const QByteArray first = loadSigningSecret(s, {});
    EXPECT_GE(first.size(), 32);
    EXPECT_EQ(loadSigningSecret(s, {}), first);
    EXPECT_EQ(QFile(s.secretFile).permissions() & (QFileDevice::ReadGroup | QFileDevice::ReadOther), 0);
    QProcessEnvironment env;
    env.insert("ZERBANO_CLOUD_SECRET", "from-the-environment-0123456789");
    // The same folder is used on purpose: it already holds a secret file, and the variable still
    // wins over it.
    EXPECT_EQ(loadSigningSecret(parse({"--data", dir.path()}, env), env), "from-the-environment-0123456789");
}

#ifdef ZERBANO_CLOUD_EXECUTABLE
// Starts zerbano-cloud over `dataDir` on a free loopback port: the port, or 0 when it did not come
// to listen. What it prints is added to `output`.
quint16 startServer(QProcess &server, const QString &dataDir, const QProcessEnvironment &env, QString &output) {
    // Environment and channel mode take effect when the process starts, so both are set before
    // that. Merging the channels brings the log into readAll whichever stream it is written to.
    server.setProcessEnvironment(env);
    server.setProcessChannelMode(QProcess::MergedChannels);
    // Port 0 lets the system pick a free port. The probe is destroyed when the lambda returns,
    // which releases the port before the server is told to listen on it.
    const quint16 port = [] {
        QTcpServer probe;
        probe.listen(QHostAddress::LocalHost, 0);
        return probe.serverPort();
    }();
    server.start(ZERBANO_CLOUD_EXECUTABLE, {"--listen", QStringLiteral("127.0.0.1:%1").arg(port), "--data", dataDir});
    if (!server.waitForStarted(10000)) return 0;
    // The text may arrive in pieces, so it is collected and the whole of it is searched each time.
    // The caller must pass an empty output: an earlier "listening on" left in it would end the
    // wait at once.
    const bool listening = waitUntil([&] {
        output += QString::fromUtf8(server.readAll());
        return output.contains("listening on");
    });
    return listening ? port : 0;
}

// A JSON POST to the server on `port`: its status (0 when no answer came) and body.
std::pair<int, QByteArray> postJson(quint16 port, const QString &path, const QByteArray &body) {
    QNetworkAccessManager http;
    QNetworkRequest request(QUrl(QStringLiteral("http://127.0.0.1:%1%2").arg(port).arg(path)));
    request.setHeader(QNetworkRequest::ContentTypeHeader, "application/json");
    QNetworkReply *reply = http.post(request, body);
    waitUntil([&] { return reply->isFinished(); });
    // With no answer the status attribute is missing and its toInt gives 0. The body is copied out
    // here because the reply belongs to the local manager and does not outlive this function.
    const std::pair<int, QByteArray> answer{reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(),
                                            reply->readAll()};
    reply->deleteLater();
    return answer;
}

TEST(ServerProcess, ServesDevicesAndStopsCleanlyOnSigterm) {
    QTemporaryDir dir;
    QProcess help;
    help.start(ZERBANO_CLOUD_EXECUTABLE, {"--help"});
    ASSERT_TRUE(help.waitForFinished(10000));
    const QString text = QString::fromUtf8(help.readAllStandardOutput());
    for (const char *word :
         {"--listen", "ZERBANO_CLOUD_LISTEN", "--storage", "--data", "--tls-cert", "ZERBANO_CLOUD_SECRET"})
        EXPECT_TRUE(text.contains(word)) << word;

    QProcess bad;
    bad.start(ZERBANO_CLOUD_EXECUTABLE, {"--nonsense"});
    ASSERT_TRUE(bad.waitForFinished(10000));
    // An unknown option ends the process with code 1, so a script that starts the server can tell
    // a bad setting from the 0 of an ordinary stop.
    EXPECT_EQ(bad.exitCode(), 1);

    QProcess server;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // A secret with a recognisable text, so that the check at the end can search the whole output
    // for it.
    env.insert("ZERBANO_CLOUD_SECRET", "a-secret-that-must-not-be-logged");
    QString output;
    const quint16 port = startServer(server, dir.path(), env, output);
    ASSERT_NE(port, 0) << output.toStdString();

    // The real server holds the access rules: a signed-out device reaches nothing.
    NetDevice device = deviceOn(port);
    ASSERT_TRUE(device.link->isOnline());
    EXPECT_EQ(failure(device.db.doc("restaurants/r1").get(Source::Server)), ErrorCode::Unauthenticated);

    ::kill(pid_t(server.processId()), SIGTERM);
    ASSERT_TRUE(server.waitForFinished(10000));
    // Reads what was printed between the last poll and the exit. The "stopping" line is among it,
    // so the checks on the output have to come after this.
    output += QString::fromUtf8(server.readAll());
    // A process killed by the signal itself would report CrashExit. NormalExit shows that the
    // server handled SIGTERM and left on its own, and only then does the exit code mean anything.
    EXPECT_EQ(server.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(server.exitCode(), 0);
    EXPECT_TRUE(output.contains("stopping")) << output.toStdString();
    EXPECT_FALSE(output.contains("a-secret-that-must-not-be-logged"));
    EXPECT_TRUE(waitUntil([&] { return !device.link->isOnline(); }));
}

// A deployment's pepper reaches the server too: a short PIN hash made with it signs staff in.
TEST(ServerProcess, ChecksShortPinHashesWithThePepperOfTheSetting) {
    QTemporaryDir dir;
    bool help = false;
    const ServerSettings settings = parseServerSettings({"zerbano-cloud", "--data", dir.path()}, {}, &help);
    // The pepper is shared by the whole test process, so it is changed just long enough to make
    // this one hash and then put back, or later tests would hash with it as well.
    PinHash::setPepper("deployment-pepper");
    const QString hash = PinHash::hashLegacy("1234");
    PinHash::setPepper(PinHash::defaultPepper());
    {
        // The surrounding block ends the storage's life before the server process opens the same
        // database.
        auto storage = openStorage(settings);
        const QString path = "restaurants/own1/staff/s1";
        const QVariantMap staff{{"id", "s1"},      {"name", "Ravi"},    {"mobile", "501234567"},
                                {"pinHash", hash}, {"role", "cashier"}, {"isActive", true}};
        // Written straight to the storage, with no server running, so neither a sign-in nor an
        // access rule is needed to put the staff member in place.
        storage->commit({engine::StorageWrite{path, RemoteDocument{path, true, staff, 1, {1, 0}, {1, 0}}}}, 1,
                        Timestamp{1, 0}, std::nullopt);
    }
    QProcess server;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("ZERBANO_CLOUD_SECRET", "a-secret-for-this-test-0123456789");
    env.insert("ZERBANO_PIN_PEPPER", "deployment-pepper");
    QString output;
    const quint16 port = startServer(server, dir.path(), env, output);
    ASSERT_NE(port, 0) << output.toStdString();

    // The PIN matches the stored hash only if the server hashes it with the same pepper. A 200
    // therefore shows that ZERBANO_PIN_PEPPER was read from its environment.
    const auto [status, body] = postJson(port, "/functions/staffLogin", R"({"mobile":"501234567","pin":"1234"})");
    EXPECT_EQ(status, 200) << body.toStdString();

    ::kill(pid_t(server.processId()), SIGTERM);
    ASSERT_TRUE(server.waitForFinished(10000));
}

// A sign-in code for a real number goes out from the event loop (here: to the console, as no
// SMS program is set) and the server answers and stays up.
TEST(ServerProcess, SendsASignInCodeToAPhoneAndStaysUp) {
    QTemporaryDir dir;
    QProcess server;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("ZERBANO_CLOUD_SECRET", "a-secret-for-this-test-0123456789");
    // The environment is inherited from the machine running the tests. Both variables are taken
    // out so that no real SMS program is run and the number is not treated as a test number.
    env.remove("ZERBANO_SMS_PROGRAM");
    env.remove("ZERBANO_TEST_PHONE_NUMBERS");
    QString output;
    const quint16 port = startServer(server, dir.path(), env, output);
    ASSERT_NE(port, 0) << output.toStdString();

    const auto [status, body] = postJson(port, "/auth/sendCode", R"({"phoneNumber":"+919876543210"})");
    EXPECT_EQ(status, 200) << body.toStdString() << output.toStdString();
    EXPECT_TRUE(body.contains("verificationId"));
    // Asked before it is stopped: a gone process has no id, and a signal to none reaches this test.
    ASSERT_EQ(server.state(), QProcess::Running) << output.toStdString();
    ::kill(pid_t(server.processId()), SIGTERM);
    ASSERT_TRUE(server.waitForFinished(10000));
    // The reply alone would not reveal a crash that came after it, so the way the process ended is
    // checked as well.
    EXPECT_EQ(server.exitStatus(), QProcess::NormalExit);
}
#endif

}  // namespace
