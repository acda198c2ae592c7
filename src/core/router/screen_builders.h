#pragma once

#include "core/router/location.h"
#include "core/state/state_fwd.h"
#include "core/widgets/widgets_fwd.h"

#include <QString>

#include <functional>

// The screens built so far, by route path. A route without a screen shows the not-found page
// and has no shell item; the change that builds a screen registers it here at start-up.
using ScreenBuilder = std::function<QWidget *(const Location &location)>;
// A screen that takes its providers from the navigator's container.
using ContainerScreenBuilder = std::function<QWidget *(const Location &location, state::ProviderContainer &container)>;

void registerScreen(const QString &path, ScreenBuilder builder);
void registerScreen(const QString &path, ContainerScreenBuilder builder);
void unregisterScreen(const QString &path);
bool hasScreen(const QString &path);
// The screen for `location`, or null when its route has none.
QWidget *buildScreen(const Location &location, state::ProviderContainer &container);
