#pragma once

class QString;

namespace features::settings {

// Goes to, or stacks, `address` through the application's router (none in pictures).
void goTo(const QString &address);
void pushPage(const QString &address);

}  // namespace features::settings
