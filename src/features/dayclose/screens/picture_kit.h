#pragma once

// What the dayclose pictures share: the owner with the staff roster, the fixture's cloud root,
// driving controls by object name, and the entry record.

#include "features/auth/staff_roster.h"
#include "tools/screens/fixture/fixture_restaurant.h"
#include "tools/screens/registry/screen_registry.h"

#include <QAbstractButton>
#include <QCoreApplication>
#include <QWidget>

#include <functional>

namespace dayclose_pictures {

inline QString root() {
    return QStringLiteral("restaurants/") + QLatin1String(FixtureRestaurant::kOwnerUid);
}

// Owner signed in, the fixture's staff as the shift roster (`withoutPin`: that member has none).
inline std::function<void(FixtureRestaurant &)> ownerWithRoster(QString withoutPin = {}) {
    return [withoutPin](FixtureRestaurant &r) {
        std::vector<StaffMember> staff = r.staff();
        for (StaffMember &m : staff)
            if (m.id == withoutPin) m.pinHash.clear();
        r.signIn(r.ownerSession(),
                 {staffRosterProvider.overrideWithValue(state::AsyncValue<std::vector<StaffMember>>::data(staff))});
        r.connectCloud();
    };
}

// The shown one of that name (a page being rebuilt leaves its hidden copy until deleted).
template <typename W>
W *named(QWidget *within, const QString &name) {
    const QList<W *> found = within->window()->findChildren<W *>(name);
    for (W *w : found)
        if (w->isVisible()) return w;
    return found.isEmpty() ? nullptr : found.front();
}

inline void click(QWidget *within, const QString &name) {
    if (auto *button = named<QAbstractButton>(within, name)) button->click();
}

// Lets the cloud answer until `name` shows in the window (at most a few hundred turns).
inline void settleUntil(QWidget *within, const QString &name) {
    for (int i = 0; i < 400; ++i) {
        if (QWidget *w = named<QWidget>(within, name); w && w->isVisible()) return;
        QCoreApplication::processEvents();
    }
}

inline screens::Entry entry(const QString &name, std::function<void(FixtureRestaurant &)> signIn,
                            std::function<QWidget *(screens::Context &)> build,
                            std::function<void(screens::Context &, QWidget *)> state = {}) {
    screens::Entry e;
    e.name = name;
    e.signIn = std::move(signIn);
    e.build = std::move(build);
    e.state = std::move(state);
    return e;
}

// The cash and day close screen, its dialogs and the Z report (cash_screens.cpp).
void registerCashScreens(screens::Registry &registry);

}  // namespace dayclose_pictures
