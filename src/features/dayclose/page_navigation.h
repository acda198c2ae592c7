#pragma once

#include "core/widgets/widgets_fwd.h"

class QString;

namespace features::dayclose {

// Pages these screens open with what they show already built (a report over its figures). Each
// becomes a page of its own on the router; without a router (pictures) the page is dropped.
void pushPage(const QString &address, QWidget *page);
// Instead of the page that shows `current`.
void replacePage(QWidget *current, const QString &address, QWidget *page);
// Closes the page that holds `page`.
void closePage(QWidget *page);

}  // namespace features::dayclose
