#pragma once

#include <QIcon>

#include <map>

// An icon drawn once for each key (its glyph or kind, colour and size) and kept: a screen's bars
// ask for the same few every time they are made, and drawing them costs a good part of building
// the bar. The icons in use are few. Never freed, as their pixmaps may not outlive the application.
template <typename Key, typename Draw>
QIcon drawnOnce(const Key &key, Draw draw) {
    static auto *drawn = new std::map<Key, QIcon>;
    if (const auto found = drawn->find(key); found != drawn->end()) return found->second;
    return drawn->emplace(key, draw()).first->second;
}
