#pragma once

#include <QApplication>

#include <functional>

// The application object: an error that escapes an event handler, slot or timer is logged
// as uncaught and the event loop goes on.
class ZerbanoApplication final : public QApplication {
public:
    ZerbanoApplication(int &argc, char **argv);

    bool notify(QObject *receiver, QEvent *event) override;

    // Runs one delivery; an escaping error is logged ("UNCAUGHT: ...") and counts as unhandled.
    static bool deliverGuarded(QObject *receiver, QEvent *event, const std::function<bool()> &deliver);
};
