#pragma once

#include "driver/automation_client.h"

#include <QElapsedTimer>
#include <QList>
#include <QMap>
#include <QProcess>
#include <QSize>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>
#include <utility>

namespace e2e {

// A control as the application's automation endpoint lists it.
struct Control {
    QString name;
    QString className;
    QString text;
    bool enabled = false;
    bool visible = false;
    QStringList items;  // the rows of a list or grid view
};

// One zerbano-pos process: its own data folder (LOCALAPPDATA), the cloud's address, the
// offscreen platform, and an automation socket in a private folder. Driven by object names.
class Device {
public:
    struct Options {
        QString name;          // "till", "owner", "kitchen": the folder and the screenshots' name
        QStringList args;      // "--form", "mobile" for the phone and tablet form
        QString folder;        // this device's folder in the run's output
        QString socketFolder;  // private (0700), short enough for a socket path
        QString cloudUrl;
        QSize screen{1366, 768};  // the device's screen: the window fits it as on the real device
    };

    static constexpr int kWaitMs = 20000;
    // How long a tap waits for a control to come into view and uncovered: an animation ending,
    // a message over it going (a snack bar shows for 4 s).
    static constexpr int kSettleMs = 6000;

    explicit Device(Options options);
    ~Device();
    Device(const Device &) = delete;
    Device &operator=(const Device &) = delete;

    const QString &name() const { return options_.name; }
    QString dataFolder() const;       // LOCALAPPDATA
    QString documentsFolder() const;  // where QStandardPaths puts the documents for this process
    QString openedFilesLog() const;   // what the process asked xdg-open to open, a line each
    // The recording that stands in for this device's microphone: none there, none to record.
    QString voiceRecordingFile() const;
    void start();
    void kill();  // SIGKILL, as a power cut would
    void stop();  // SIGTERM, then SIGKILL after a bounded wait
    bool running() const { return process_.state() != QProcess::NotRunning; }
    qint64 msSinceStart() const { return started_.elapsed(); }

    QList<Control> controls();
    std::optional<Control> control(const QString &name, int index = 0);
    // Waits (bounded) until the control is visible and `ready` holds for it; DriverError otherwise.
    Control waitFor(const QString &name, const std::function<bool(const Control &)> &ready = {}, int ms = kWaitMs);
    Control waitForText(const QString &name, const QString &fragment, int ms = kWaitMs);
    // Waits until no visible control has this name.
    void waitGone(const QString &name, int ms = kWaitMs);
    bool isShown(const QString &name);
    // The visible controls whose names start with `prefix`, in the screen's order.
    QList<Control> shownStartingWith(const QString &prefix);

    void click(const QString &name, int index = 0);
    // Taps each named control on its device, as people on several devices at the same moment:
    // every tap is on its way before any device answers.
    static void tapTogether(const QList<std::pair<Device *, QString>> &taps);
    // Taps `inset` pixels in from the control's right edge (a row's menu mark).
    void clickAtRight(const QString &name, int inset);
    void type(const QString &name, const QString &text);
    // Presses on the control, moves `dx` pixels sideways and lets go (a swipe).
    void drag(const QString &name, int dx);
    // Taps the row of a list or grid view by its text (a menu card by the item's name).
    void clickItem(const QString &name, const QString &item);
    void key(const QString &key, const QString &name = {});
    // Presses on the control's left end, moves `dx` pixels right and lets go (a swipe).
    void swipe(const QString &name, int dx);
    QString text(const QString &name);
    void screenshot(const QString &file);

    qint64 residentKb() const;
    // What the process wrote: its log file and its console.
    QString logs() const;

private:
    QJsonObject ask(const QJsonObject &request);
    // Asks for a click or key presses on a named control once it is visible and enabled.
    void act(const QJsonObject &request);
    QString socketPath() const;
    QString describeScreen();

    Options options_;
    QProcess process_;
    AutomationClient client_;
    QElapsedTimer started_;
    int starts_ = 0;
};

}  // namespace e2e
