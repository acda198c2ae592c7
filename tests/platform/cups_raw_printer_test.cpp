/*
 * Sends bytes through SystemRawPrinter into a real cupsd that the test starts itself, and compares
 * what comes out at a loopback printer with what went in. PrivateCups writes the scheduler's
 * configuration and a bash backend into a temporary folder, launches the daemon and creates the
 * queue; the same object later stops and closes that queue for the refusal checks. CUPS_SERVER
 * joins the two sides: start() sets it for this process, so the queue under test comes after a
 * successful start(). Where the scheduler can't be brought up, the test is skipped, not failed.
 */
#include "platform/system_print_queue.h"
#include "support/loopback_printer.h"
#include "support/test_support.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstdlib>

#if !defined(_WIN32)

namespace {

using testing_support::LoopbackPrinter;

// A private CUPS scheduler on 127.0.0.1 with one raw queue whose backend hands every job to a
// loopback printer. Lives for the whole test suite; everything it writes stays in a temporary folder.
class PrivateCups {
public:
    QString error;

    // Stops at the first step that fails and leaves the reason in error, which becomes the skip
    // message. The printer port goes into the queue's device URI, and the backend connects to it
    // only when a job runs.
    bool start(int printerPort) {
        const QString cupsd = QStandardPaths::findExecutable("cupsd", {"/usr/sbin", "/usr/local/sbin"});
        if (cupsd.isEmpty() || QStandardPaths::findExecutable("lpadmin", {"/usr/sbin"}).isEmpty()) {
            error = "cupsd or lpadmin is not installed";
            return false;
        }
        // Port 0 lets the system pick a free port. The probe is closed again because cupsd has to
        // bind that number itself.
        QTcpServer probe;
        probe.listen(QHostAddress::LocalHost, 0);
        port_ = probe.serverPort();
        probe.close();
        const QString d = dir_.path();
        // QFile creates no folders, so these must exist before the files below are written. mkpath
        // also makes the missing parents, here bin.
        for (const char *sub : {"bin/backend", "bin/daemon", "spool", "tmp", "cache", "state", "log", "ppd"}) QDir(d).mkpath(sub);
        // The policy names no required user and authentication is off, so lpadmin and the other
        // tools run without a password prompt.
        write(d + "/cupsd.conf", QString("Listen 127.0.0.1:%1\nLogLevel warn\nDefaultAuthType None\n"
                                         "WebInterface No\nBrowsing No\n"
                                         "<Location />\n  Order allow,deny\n  Allow all\n</Location>\n"
                                         "<Policy default>\n  <Limit All>\n    Order deny,allow\n  </Limit>\n"
                                         "</Policy>\n")
                                     .arg(port_));
        // ServerBin points at the temporary bin folder, so the scheduler looks for its backends
        // there. One arg() call fills every %1.
        write(d + "/cups-files.conf",
              QString("ServerRoot %1\nServerBin %1/bin\nDataDir /usr/share/cups\nRequestRoot %1/spool\n"
                      "TempDir %1/tmp\nCacheDir %1/cache\nStateDir %1/state\nAccessLog %1/log/access_log\n"
                      "ErrorLog %1/log/error_log\nPageLog %1/log/page_log\nFileDevice No\nPrintcap %1/printcap\n")
                  .arg(d));
        // The scheduler starts every backend through its helper.
        QFile::link("/usr/lib/cups/daemon/cups-exec", d + "/bin/daemon/cups-exec");
        // Runs as root (mode 0700), so it may open the loopback port like any backend.
        const QString backend = d + "/bin/backend/loopback";
        write(backend,
              "#!/bin/bash\n"
              "if [ $# -eq 0 ]; then echo 'network loopback \"Unknown\" \"Loopback printer\"'; exit 0; fi\n"
              "hp=${DEVICE_URI#loopback://}\n"
              "exec 3<>/dev/tcp/${hp%:*}/${hp##*:} || exit 1\n"
              "if [ -n \"$6\" ]; then cat \"$6\" >&3; else cat >&3; fi\n"
              "exec 3>&-\n");
        QFile::setPermissions(backend, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);

        daemon_.setProgram(cupsd);
        // With -f cupsd stays in the foreground. Otherwise it would detach, and daemon_ would no
        // longer stand for the running scheduler that the destructor has to stop.
        daemon_.setArguments({"-f", "-c", d + "/cupsd.conf", "-s", d + "/cups-files.conf"});
        daemon_.start();
        // waitForStarted() only tells that the process was launched; reachable() then waits until
        // it accepts connections.
        if (!daemon_.waitForStarted(10'000) || !reachable()) {
            error = "the private cupsd did not start: " + readFile(d + "/log/error_log");
            return false;
        }
        server_ = QString("127.0.0.1:%1").arg(port_);
        setenv("CUPS_SERVER", server_.toUtf8().constData(), 1);
        // -E has to follow -p: there it enables the queue and lets it accept jobs, while in front
        // it would ask for encryption.
        if (!admin("lpadmin", {"-p", kQueue, "-E", "-v", QString("loopback://127.0.0.1:%1").arg(printerPort)})) {
            error = "lpadmin failed: " + lastOutput_;
            return false;
        }
        return true;
    }

    // Asks the scheduler to end and kills it only after ten seconds. The last wait collects a
    // killed process before the members are destroyed.
    ~PrivateCups() {
        if (daemon_.state() != QProcess::NotRunning) {
            daemon_.terminate();
            if (!daemon_.waitForFinished(10'000)) daemon_.kill();
            daemon_.waitForFinished(5'000);
        }
    }

    bool admin(const QString &tool, QStringList args) {
        QProcess p;
        args.prepend(server_);
        args.prepend("-h");
        p.start(QStandardPaths::findExecutable(tool, {"/usr/sbin", "/usr/bin"}), args);
        p.waitForFinished(30'000);
        lastOutput_ = QString::fromUtf8(p.readAllStandardError() + p.readAllStandardOutput());
        return p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
    }

    QString log() const { return readFile(dir_.path() + "/log/error_log"); }

    static constexpr const char *kQueue = "ZerbanoTest";

private:
    static void write(const QString &path, const QString &text) {
        QFile f(path);
        f.open(QIODevice::WriteOnly | QIODevice::Truncate);
        f.write(text.toUtf8());
    }
    static QString readFile(const QString &path) {
        QFile f(path);
        f.open(QIODevice::ReadOnly);
        return QString::fromUtf8(f.readAll());
    }
    // Tries a new connection each time until one succeeds or 15 seconds have passed, since the
    // port opens some time after the launch.
    bool reachable() {
        QDeadlineTimer deadline(15'000);
        while (!deadline.hasExpired()) {
            QTcpSocket s;
            s.connectToHost(QHostAddress::LocalHost, port_);
            if (s.waitForConnected(500)) return true;
            if (daemon_.state() == QProcess::NotRunning) return false;
        }
        return false;
    }

    // Declared before daemon_ and so destroyed after it: the folder outlasts the process that
    // writes into it.
    QTemporaryDir dir_;
    QProcess daemon_;
    int port_ = 0;
    QString server_;
    QString lastOutput_;
};

// Waits on real I/O from the scheduler's backend process, bounded.
bool waitForJobs(const LoopbackPrinter &printer, int count) {
    // Handles events instead of sleeping, so socket signals of this thread are delivered during
    // the wait. The count is a lower bound; a caller that must rule out extra jobs checks the size
    // itself.
    QDeadlineTimer deadline(30'000);
    while (printer.finished() < count && !deadline.hasExpired()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    }
    testing_support::drainEvents();
    return printer.finished() >= count;
}

}  // namespace

TEST(CupsRawPrinter, QueuesAreListedAndRawJobsArriveUnchanged) {
    LoopbackPrinter printer;
    PrivateCups cups;
    if (!cups.start(printer.port())) GTEST_SKIP() << cups.error.toStdString();

    SystemRawPrinter queue;
    EXPECT_TRUE(queue.installedPrinters().contains(PrivateCups::kQueue));

    // 5 bytes from the hex string, 8 of text and 256 from the loop make 269, including zero bytes
    // and line ends that a text path could alter.
    QByteArray job = QByteArray::fromHex("1b401b7400") + "Zerbano\n";
    for (int i = 0; i < 256; ++i) job += char(i);  // every byte value passes untouched
    EXPECT_TRUE(queue.printRaw(PrivateCups::kQueue, job));
    ASSERT_TRUE(waitForJobs(printer, 1)) << cups.log().toStdString();
    EXPECT_EQ(printer.jobs()[0], job);

    EXPECT_TRUE(queue.printRaw(PrivateCups::kQueue, QByteArray()));  // nothing to send, no job
    EXPECT_FALSE(queue.printRaw("NoSuchQueue", job));

    // CUPS itself still takes jobs for a stopped queue and holds them. A job wrongly sent here
    // would be released by cupsenable and show up in the final count.
    ASSERT_TRUE(cups.admin("cupsdisable", {PrivateCups::kQueue}));  // stopped
    EXPECT_FALSE(queue.printRaw(PrivateCups::kQueue, job));
    ASSERT_TRUE(cups.admin("cupsenable", {PrivateCups::kQueue}));
    ASSERT_TRUE(cups.admin("cupsreject", {PrivateCups::kQueue}));  // not accepting
    EXPECT_FALSE(queue.printRaw(PrivateCups::kQueue, job));
    ASSERT_TRUE(cups.admin("cupsaccept", {PrivateCups::kQueue}));
    EXPECT_TRUE(queue.printRaw(PrivateCups::kQueue, "after\n"));
    ASSERT_TRUE(waitForJobs(printer, 2));
    EXPECT_EQ(printer.jobs().size(), 2);  // the refused jobs never reached the printer
    EXPECT_EQ(printer.jobs()[1], QByteArray("after\n"));
}

#endif
