/*
 * Keeps one map for the whole process from route path to the function that builds its screen.
 * Registration fills it, and buildScreen calls the stored function afresh for each request.
 */
#include "core/router/screen_builders.h"

#include <QHash>

namespace {
// Created on first use, so registering works even while other static objects are still being set
// up.
QHash<QString, ContainerScreenBuilder> &builders() {
    static QHash<QString, ContainerScreenBuilder> map;
    return map;
}
}  // namespace

void registerScreen(const QString &path, ScreenBuilder builder) {
    // Wraps the simpler builder so that the map holds a single type; the container is ignored.
    builders().insert(path, [builder = std::move(builder)](const Location &location, state::ProviderContainer &) {
        return builder(location);
    });
}

void registerScreen(const QString &path, ContainerScreenBuilder builder) {
    // Registering a path again replaces its earlier builder.
    builders().insert(path, std::move(builder));
}

void unregisterScreen(const QString &path) {
    builders().remove(path);
}

bool hasScreen(const QString &path) {
    return builders().contains(path);
}

QWidget *buildScreen(const Location &location, state::ProviderContainer &container) {
    // Only the path selects the builder, which then receives the whole location.
    const auto it = builders().constFind(location.path);
    return it == builders().constEnd() ? nullptr : (*it)(location, container);
}
