#pragma once

#include <QString>

#include <vector>

// The routes of the application, in the order the router holds them.
struct RouteDef {
    enum class Transition { platform, none, fade };

    QString path;
    QString screen;  // the screen class that shows it
    Transition transition = Transition::platform;
    bool inShell = false;  // wrapped by the admin shell
};

const std::vector<RouteDef> &routeTable();
// The route of exactly `path`, or null (the not-found page).
const RouteDef *findRoute(const QString &path);

// One item of the admin shell's navigation.
struct ShellItem {
    QString label;
    QString path;
    QString icon;  // the glyph's name
};
const std::vector<ShellItem> &shellItems();

// How long the shell's pages fade in and out.
constexpr int kShellFadeMs = 300;
