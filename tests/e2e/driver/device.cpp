/*
 * Starts one copy of the application in surroundings of its own and operates it through its
 * automation socket. start() prepares the folders, the screen description and the environment,
 * launches the process and connects the client; the other calls need that connection. Most
 * requests go through ask(), which turns a missing process, a lost answer or a refusal into a
 * DriverError with the device's name. On top of it, controls() lists the screen, waitFor() polls
 * that list, and act() combines both to wait, send and retry. kill() and stop() leave the folders
 * alone, so a later start() finds the earlier data.
 */
#include "driver/device.h"

#include "driver/wait.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace e2e {

Device::Device(Options options) : options_(std::move(options)) {
    QDir().mkpath(dataFolder());
}

// Kills without asking the process to end; call stop() first when the application should shut down
// in order.
Device::~Device() {
    if (running()) kill();
}

QString Device::dataFolder() const {
    return QDir(options_.folder).filePath(QStringLiteral("appdata"));
}

// Holds only because start() points HOME at this folder and takes away the settings that could
// move the documents elsewhere.
QString Device::documentsFolder() const {
    return QDir(options_.folder).filePath(QStringLiteral("Documents"));
}

// The xdg-open script that start() writes appends to this file, next to itself. It does not exist
// until something has been opened.
QString Device::openedFilesLog() const {
    return QDir(options_.folder).filePath(QStringLiteral("bin/opened.txt"));
}

// Only the path is passed to the process; a test that wants a recording has to put the file there.
QString Device::voiceRecordingFile() const {
    return QDir(options_.folder).filePath(QStringLiteral("microphone.m4a"));
}

// Kept out of the device's own folder, since a Unix socket path has to stay short. The name must
// be unique in the run, or two devices would share a socket.
QString Device::socketPath() const {
    return QDir(options_.socketFolder).filePath(options_.name + QStringLiteral(".sock"));
}

void Device::start() {
    if (running()) throw DriverError(name() + QStringLiteral(" is already running"));
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("LOCALAPPDATA"), dataFolder());
    env.insert(QStringLiteral("ZERBANO_CLOUD_URL"), options_.cloudUrl);
    env.insert(QStringLiteral("ZERBANO_AUTOMATION_SOCKET"), socketPath());
    // The offscreen screen of the device's size: the till's 1366x768, a phone's 393x851.
    const QString screenFile = QDir(options_.folder).filePath(QStringLiteral("screen.json"));
    QDir().mkpath(options_.folder);
    QFile screen(screenFile);
    if (!screen.open(QIODevice::WriteOnly | QIODevice::Truncate))
        throw DriverError(name() + QStringLiteral(" could not write its screen: ") + screen.errorString());
    // At 96 dpi and a pixel ratio of 1, a logical pixel is one pixel of the screenshot.
    const QJsonObject geometry{{"name", "screen"},          {"x", 0},          {"y", 0},
                               {"width", options_.screen.width()}, {"height", options_.screen.height()},
                               {"logicalDpi", 96},          {"logicalBaseDpi", 96}, {"dpr", 1.0}};
    screen.write(QJsonDocument(QJsonObject{{"screens", QJsonArray{geometry}}}).toJson());
    // Closed before the launch so that the whole description is on disk when Qt's offscreen
    // platform reads it.
    screen.close();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen:configfile=") + screenFile);
    env.insert(QStringLiteral("HOME"), options_.folder);  // nothing of the machine's own documents
    // Documents resolve to "<HOME>/Documents": no user-dirs.dirs of the machine's own.
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), QDir(options_.folder).filePath(QStringLiteral(".config")));
    env.remove(QStringLiteral("XDG_DOCUMENTS_DIR"));
    // Opening a shared file ends at a harmless xdg-open: no viewer pops up, nothing fails.
    const QString bin = QDir(options_.folder).filePath(QStringLiteral("bin"));
    QDir().mkpath(bin);
    QFile opener(QDir(bin).filePath(QStringLiteral("xdg-open")));
    if (!opener.open(QIODevice::WriteOnly | QIODevice::Truncate))
        throw DriverError(name() + QStringLiteral(" could not write its xdg-open: ") + opener.errorString());
    // Adds the arguments of each call as one line to opened.txt in the script's own folder. The
    // script is rewritten at every start, the list is not, so it keeps growing over restarts.
    opener.write("#!/bin/sh\necho \"$@\" >> \"$(dirname \"$0\")/opened.txt\"\nexit 0\n");
    opener.close();
    // Without the execute permission the search through PATH would pass over this file and find
    // the machine's own xdg-open.
    opener.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    // Put in front, since the first match in PATH wins.
    env.insert(QStringLiteral("PATH"), bin + QLatin1Char(':') + env.value(QStringLiteral("PATH")));
    // An inherited value is dropped, so the run does not depend on the shell it was started from.
    env.remove(QStringLiteral("ZERBANO_FORM"));
    env.insert(QStringLiteral("ZERBANO_VOICE_RECORDING"), voiceRecordingFile());
    process_.setProcessEnvironment(env);
    process_.setProcessChannelMode(QProcess::MergedChannels);
    // logs() rebuilds these names from 1 to starts_, so the two patterns have to stay the same.
    process_.setStandardOutputFile(QDir(options_.folder).filePath(QStringLiteral("console-%1.log").arg(++starts_)));
    // The process may have ended by itself since the last start, without kill() or stop() closing
    // the connection.
    client_.disconnect();
    // Started just before the launch, so msSinceStart() includes the time the process takes to
    // load.
    started_.start();
    process_.start(QStringLiteral(ZERBANO_POS_EXECUTABLE), options_.args);
    if (!process_.waitForStarted(10000))
        throw DriverError(name() + QStringLiteral(" did not start: ") + process_.errorString());
    if (!client_.connectTo(socketPath(), kWaitMs))
        throw DriverError(name() + QStringLiteral(" opened no automation endpoint within %1 ms").arg(kWaitMs));
}

void Device::kill() {
    client_.disconnect();
    process_.kill();
    process_.waitForFinished(10000);
}

// The process gets 10 seconds to end after SIGTERM; after that kill() ends it.
void Device::stop() {
    client_.disconnect();
    process_.terminate();
    if (!process_.waitForFinished(10000)) kill();
}

// Sends one request and returns its answer only if "ok" is true. The application's error text is
// kept whole behind the device's name, because act() looks for phrases in it to decide on a retry.
QJsonObject Device::ask(const QJsonObject &request) {
    if (!running())
        throw DriverError(name() + QStringLiteral(" is not running (exit code %1)").arg(process_.exitCode()));
    QJsonObject answer;
    try {
        answer = client_.request(request);
    } catch (const DriverError &e) {
        throw DriverError(name() + QStringLiteral(": ") + QString::fromStdString(e.what()));
    }
    if (!answer.value("ok").toBool())
        throw DriverError(name() + QStringLiteral(": ") + answer.value("error").toString());
    return answer;
}

// Takes one request for the whole screen and includes hidden controls; callers filter on visible
// themselves.
QList<Control> Device::controls() {
    QList<Control> all;
    for (const QJsonValue &v : ask({{"op", "list"}}).value("controls").toArray()) {
        const QJsonObject o = v.toObject();
        QStringList items;
        for (const QJsonValue &item : o.value("items").toArray()) items << item.toString();
        all.append({o.value("name").toString(), o.value("class").toString(), o.value("text").toString(),
                    o.value("enabled").toBool(), o.value("visible").toBool(), items});
    }
    return all;
}

std::optional<Control> Device::control(const QString &name, int index) {
    int seen = 0;
    for (const Control &c : controls()) {
        // The index counts only visible controls of this name, as seen++ runs only after the first
        // two tests pass. With one hidden and two visible controls called "row", index 1 gives the
        // second visible one.
        if (c.name == name && c.visible && seen++ == index) return c;
    }
    return std::nullopt;
}

bool Device::isShown(const QString &name) {
    return control(name).has_value();
}

QList<Control> Device::shownStartingWith(const QString &prefix) {
    QList<Control> shown;
    for (const Control &c : controls()) {
        if (c.visible && c.name.startsWith(prefix)) shown.append(c);
    }
    return shown;
}

// Supplies the end of waitFor()'s error message, so it catches its own failure: an application
// that no longer answers must not hide which control was being waited for.
QString Device::describeScreen() {
    QStringList shown;
    try {
        for (const Control &c : controls()) {
            // Names beginning with "qt_" belong to the inner parts of Qt's own widgets and would
            // only clutter the message.
            if (!c.visible || c.name.startsWith(QLatin1String("qt_"))) continue;
            shown << (c.text.isEmpty() ? c.name : QStringLiteral("%1 \"%2\"").arg(c.name, c.text.left(60)));
        }
    } catch (const DriverError &) {
        return QStringLiteral("(no answer)");
    }
    return shown.join(QStringLiteral(", "));
}

Control Device::waitFor(const QString &name, const std::function<bool(const Control &)> &ready, int ms) {
    // Keeps the result of the latest poll, which lets the message tell a control that never became
    // ready from one that is not there.
    std::optional<Control> found;
    const bool ok = waitUntil(
        [&] {
            found = control(name);
            // Without a condition, being visible is enough, even if the control is disabled.
            return found && (ready ? ready(*found) : true);
        },
        ms);
    if (!ok) {
        throw DriverError(QStringLiteral("%1: \"%2\" %3 within %4 ms; the screen shows: %5")
                              .arg(this->name(), name,
                                   found ? QStringLiteral("did not become ready") : QStringLiteral("did not appear"))
                              .arg(ms)
                              .arg(describeScreen()));
    }
    return *found;
}

// A part of the text is enough, and upper and lower case count.
Control Device::waitForText(const QString &name, const QString &fragment, int ms) {
    return waitFor(
        name, [&](const Control &c) { return c.text.contains(fragment); }, ms);
}

void Device::waitGone(const QString &name, int ms) {
    if (!waitUntil([&] { return !isShown(name); }, ms))
        throw DriverError(QStringLiteral("%1: \"%2\" is still shown after %3 ms").arg(this->name(), name).arg(ms));
}

// Waits for the control, sends the request and, if the application refuses for a reason that may
// pass, starts over. The screen can change between the listing and the request, so a successful
// waitFor() does not guarantee that the request is accepted.
void Device::act(const QJsonObject &request) {
    const QString name = request.value("name").toString();
    QElapsedTimer timer;
    timer.start();
    for (;;) {
        // Each round gets what is left of the 20 seconds: after 18 seconds the wait is at most 2,
        // and never below 0.
        waitFor(
            name, [](const Control &c) { return c.enabled; }, std::max<int>(0, kWaitMs - int(timer.elapsed())));
        try {
            ask(request);
            return;
        } catch (const DriverError &e) {
            // A screen that rebuilds hides its controls for a moment: try again within the wait.
            const QString error = QString::fromStdString(e.what());
            // These phrases must match the application's error messages; if the wording changes
            // there, the retry stops working.
            const bool passing =
                error.contains(QLatin1String("is not visible")) || error.contains(QLatin1String("is not enabled"));
            // A page still sliding in, a sheet still rising: a person waits a moment for it,
            // not for long.
            const bool settling =
                error.contains(QLatin1String("is outside the window")) || error.contains(QLatin1String("is covered by"));
            // Retried after a 50 ms pause for up to 6 seconds. Later the same error is thrown on,
            // since it does not count as passing below.
            if (settling && timer.elapsed() <= kSettleMs) {
                pump(50);
                continue;
            }
            // Any other refusal goes to the caller at once, with its original message.
            if (!passing || timer.elapsed() > kWaitMs) throw;
        }
    }
}

void Device::click(const QString &name, int index) {
    act({{"op", "click"}, {"name", name}, {"index", index}});
}

void Device::drag(const QString &name, int dx) {
    act({{"op", "drag"}, {"name", name}, {"dx", dx}});
}

void Device::tapTogether(const QList<std::pair<Device *, QString>> &taps) {
    // All the waiting is done before the first tap leaves, so a slow device does not pull the taps
    // apart.
    for (const auto &[device, name] : taps) device->waitFor(name, [](const Control &c) { return c.enabled; });
    // Sends without reading: request() would wait for one device's answer before the next tap goes
    // out. There is no retry here as there is in act().
    for (const auto &[device, name] : taps) {
        if (!device->running()) throw DriverError(device->name() + QStringLiteral(" is not running"));
        device->client_.send({{"op", "click"}, {"name", name}});
    }
    // Each device has its own connection, so an answer that comes early simply waits until its
    // turn to be read.
    for (const auto &[device, name] : taps) {
        QJsonObject answer;
        try {
            answer = device->client_.receive(QStringLiteral("click"));
        } catch (const DriverError &e) {
            throw DriverError(device->name() + QStringLiteral(": ") + QString::fromStdString(e.what()));
        }
        if (!answer.value("ok").toBool())
            throw DriverError(device->name() + QStringLiteral(": ") + answer.value("error").toString());
    }
}

void Device::clickAtRight(const QString &name, int inset) {
    // A negative x counts from the right edge: an inset of 12 is sent as -12.
    act({{"op", "click"}, {"name", name}, {"x", -inset}});
}

void Device::clickItem(const QString &name, const QString &item) {
    // The row must match the whole text. act() waits only for the control, so the row, which may
    // be loaded later, is awaited here.
    waitFor(name, [&](const Control &c) { return c.enabled && c.items.contains(item); });
    act({{"op", "clickItem"}, {"name", name}, {"item", item}});
}

void Device::type(const QString &name, const QString &text) {
    act({{"op", "type"}, {"name", name}, {"text", text}});
}

void Device::swipe(const QString &name, int dx) {
    act({{"op", "drag"}, {"name", name}, {"dx", dx}});
}

// With no name the key is sent without a target. A named control only has to be visible, and a
// refusal is not retried, because this goes straight to ask().
void Device::key(const QString &key, const QString &name) {
    QJsonObject request{{"op", "key"}, {"key", key}};
    if (!name.isEmpty()) {
        waitFor(name);
        request.insert("name", name);
    }
    ask(request);
}

QString Device::text(const QString &name) {
    return waitFor(name).text;
}

void Device::screenshot(const QString &file) {
    // A device that is off gives no picture and no error.
    if (!running()) return;
    const QByteArray png = QByteArray::fromBase64(ask({{"op", "grab"}}).value("png").toString().toLatin1());
    QFile out(file);
    if (out.open(QIODevice::WriteOnly)) out.write(png);
}

// Reads the resident memory from Linux's /proc; 0 means that there was nothing to read, for
// example because the process has ended.
qint64 Device::residentKb() const {
    QFile status(QStringLiteral("/proc/%1/status").arg(process_.processId()));
    if (!status.open(QIODevice::ReadOnly)) return 0;
    for (const QByteArray &line : status.readAll().split('\n')) {
        // From "VmRSS:   123456 kB", what follows the six characters of the label is trimmed and
        // cut at the space, which leaves 123456.
        if (line.startsWith("VmRSS:")) return line.mid(6).trimmed().split(' ').value(0).toLongLong();
    }
    return 0;
}

// The application's own log comes first, then the console of each start in order; files that
// cannot be opened are left out.
QString Device::logs() const {
    QString all;
    QStringList files{QDir(dataFolder()).filePath(QStringLiteral("Zerbano/zerbano.log"))};
    for (int i = 1; i <= starts_; ++i) files << QDir(options_.folder).filePath(QStringLiteral("console-%1.log").arg(i));
    for (const QString &path : files) {
        QFile f(path);
        if (f.open(QIODevice::ReadOnly)) all += QString::fromUtf8(f.readAll());
    }
    return all;
}

}  // namespace e2e
