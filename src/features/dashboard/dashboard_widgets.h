#pragma once

// The dashboard's small views, each built from the values handed to it.

#include "core/widgets/widgets_fwd.h"
#include "features/dashboard/dashboard_model.h"

#include <functional>

namespace features::dashboard {

// An order-type card (with its share bar) or a payment card.
QWidget *salesCard(const FigureCard &card, QWidget *parent);
QWidget *paymentCard(const FigureCard &card, QWidget *parent);
// Sets a card made by salesCard or paymentCard to `card`'s figures (its label stays).
void setFigures(QWidget *cardWidget, const FigureCard &card);
// A quick tile: its icon in a tinted square and its label on one line.
QWidget *quickActionTile(const QuickTile &tile, std::function<void()> onTap, QWidget *parent);
// A bill of the voided section; no actions.
QWidget *voidedBillRow(const Bill &bill, QWidget *parent);

}  // namespace features::dashboard
