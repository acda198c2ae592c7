/*
 * Sets up one run of the day and records what happens in it. The constructor makes the output
 * folder, starts the cloud server and prepares three devices, which the test starts itself;
 * addDevice() makes and starts further ones. step() wraps each piece of the test with timing and
 * screenshots, and collects report lines that finish() writes out together with the printer's
 * data. A failing step calls finish() itself before it throws.
 */
#include "driver/day_run.h"

#include "driver/wait.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QRegularExpression>
#include <QUuid>

namespace e2e {

namespace {

// Test numbers the cloud accepts with a fixed code and sends nothing to.
constexpr auto kTestPhones = "+919876543210=111111,+971501234567=111111";

// The time is in UTC to the second; the process id keeps apart two runs that start within the same
// second.
QString runFolder(const QString &backend) {
    const QString stamp = QDateTime::currentDateTimeUtc().toString(QStringLiteral("yyyyMMdd-HHmmss"));
    const QString folder =
        QDir(QStringLiteral(ZERBANO_E2E_OUTPUT))
            .filePath(QStringLiteral("%1-%2-%3").arg(backend, stamp).arg(QCoreApplication::applicationPid()));
    QDir().mkpath(folder);
    return folder;
}

// A schema of its own on the shared test server, so runs never meet.
QString postgresStore(const QString &postgres) {
    if (postgres.isEmpty()) return {};
    // The name has 36 characters, "e2e_" and 32 hex digits, which fits PostgreSQL's limit of 63
    // bytes and needs no quoting.
    const QString schema = QStringLiteral("e2e_") + QUuid::createUuid().toString(QUuid::Id128);
    // An address that already has a query gets "&schema=...", one without gets "?schema=...".
    return postgres + (postgres.contains(QLatin1Char('?')) ? QStringLiteral("&") : QStringLiteral("?")) +
           QStringLiteral("schema=") + schema;
}

// Each run of other characters becomes one hyphen, at the ends too: "Lunch: 2 bills!" gives
// "lunch-2-bills-".
QString slug(const QString &name) {
    QString s = name.toLower();
    s.replace(QRegularExpression(QStringLiteral("[^a-z0-9]+")), QStringLiteral("-"));
    return s.left(60);
}

}  // namespace

// The socket folder sits directly under /tmp because a Unix socket path may only be about 100
// bytes long, and the output folder can be deeper than that.
DayRun::DayRun(const QString &backend, const QString &postgres)
    : folder_(runFolder(backend)), sockets_(QStringLiteral("/tmp/zerbano-e2e-XXXXXX")) {
    if (!sockets_.isValid()) throw DriverError(QStringLiteral("no private folder for the automation sockets"));
    QFile(sockets_.path()).setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    cloud_ = std::make_unique<CloudServer>(CloudServer::Options{
        QDir(folder_).filePath(QStringLiteral("cloud")), postgresStore(postgres), QString::fromLatin1(kTestPhones)});
    // Must come before the devices are made: each one copies cloud_->url(), and the port in it is
    // known only after the start.
    cloud_->start();
    auto device = [&](const QString &name, QStringList args, QSize screen) {
        return std::make_unique<Device>(Device::Options{name, std::move(args), QDir(folder_).filePath(name),
                                                        sockets_.path(), cloud_->url(), screen});
    };
    // The till at a till's 1366x768, the owner's phone at 393x851, the kitchen on a tablet.
    owner_ = device(QStringLiteral("owner"), {QStringLiteral("--form"), QStringLiteral("mobile")}, QSize(393, 851));
    till_ = device(QStringLiteral("till"), {}, QSize(1366, 768));
    kitchen_ = device(QStringLiteral("kitchen"), {QStringLiteral("--form"), QStringLiteral("mobile")}, QSize(1280, 800));
}

// Stops the devices while the cloud server object still exists; members are destroyed only after
// this body.
DayRun::~DayRun() {
    for (Device *d : devices()) {
        if (d->running()) d->stop();
    }
}

Device &DayRun::addDevice(const QString &name, QStringList args, QSize screen) {
    // Stored before it is started, so that the destructor also stops a device whose start() throws
    // after launching its process. The vector holds pointers, so the returned reference stays good
    // when more devices are added.
    added_.push_back(std::make_unique<Device>(Device::Options{name, std::move(args), QDir(folder_).filePath(name),
                                                              sockets_.path(), cloud_->url(), screen}));
    added_.back()->start();
    return *added_.back();
}

Device &DayRun::device(const QString &name) const {
    // If two devices share a name, the first in the order of devices() is returned.
    for (Device *d : devices())
        if (d->name() == name) return *d;
    throw DriverError(QStringLiteral("no device \"%1\" in the run").arg(name));
}

QList<Device *> DayRun::devices() const {
    QList<Device *> all;
    for (Device *d : {owner_.get(), till_.get(), kitchen_.get()})
        if (d) all.append(d);
    for (const auto &d : added_) all.append(d.get());
    return all;
}

void DayRun::step(const QString &name, const std::function<void()> &body) {
    const int number = ++steps_;
    QElapsedTimer timer;
    timer.start();
    // Step 3 named "Open the till" gets the folder "steps/03-open-the-till".
    const QString stepFolder =
        QDir(folder_).filePath(QStringLiteral("steps/%1-%2").arg(number, 2, 10, QLatin1Char('0')).arg(slug(name)));
    try {
        body();
    } catch (const DriverError &e) {
        report_ << QStringLiteral("step %1 \"%2\": FAILED after %3 ms").arg(number).arg(name).arg(timer.elapsed());
        // A device that cannot deliver its picture must not replace the error that made the step
        // fail.
        try {
            screenshots(stepFolder);
        } catch (const DriverError &) {
        }
        // Written now because the exception may end the test before anyone else calls finish().
        finish();
        throw DriverError(QStringLiteral("step %1 \"%2\": %3").arg(number).arg(name, QString::fromStdString(e.what())));
    }
    // The time is taken before the screenshots, so they do not count towards the step.
    report_ << QStringLiteral("step %1 \"%2\": %3 ms").arg(number).arg(name).arg(timer.elapsed());
    screenshots(stepFolder);
}

void DayRun::screenshots(const QString &stepFolder) {
    QDir().mkpath(stepFolder);
    for (Device *d : devices()) {
        if (d->running()) d->screenshot(QDir(stepFolder).filePath(d->name() + QStringLiteral(".png")));
    }
}

void DayRun::figure(const QString &line) {
    report_ << line;
}

// Can run more than once: the files are written anew from everything collected so far, so a later
// call gives the fuller report.
void DayRun::finish() {
    const QString printed = QDir(folder_).filePath(QStringLiteral("printer"));
    QDir().mkpath(printed);
    const QList<QByteArray> jobs = printer_.jobs();
    for (int i = 0; i < jobs.size(); ++i) {
        QFile f(QDir(printed).filePath(QStringLiteral("connection-%1.bin").arg(i + 1, 3, 10, QLatin1Char('0'))));
        if (f.open(QIODevice::WriteOnly)) f.write(jobs.at(i));
    }
    QFile report(QDir(folder_).filePath(QStringLiteral("report.txt")));
    if (report.open(QIODevice::WriteOnly | QIODevice::Truncate))
        report.write(report_.join(QLatin1Char('\n')).toUtf8() + '\n');
}

}  // namespace e2e
