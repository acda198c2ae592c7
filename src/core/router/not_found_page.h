#pragma once

#include <QWidget>

#include <functional>

// The router's page for an address that matches no route (or whose screen is not built): the
// address and one action, back to "/".
class NotFoundPage : public QWidget {
    Q_OBJECT
public:
    NotFoundPage(const QString &address, std::function<void()> goHome, QWidget *parent = nullptr);
};
