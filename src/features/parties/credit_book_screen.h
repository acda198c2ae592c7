#pragma once

#include "core/state/state_fwd.h"
#include "core/widgets/widgets_fwd.h"
#include "features/parties/credit_book_model.h"
#include "features/settings/watched_widget.h"

#include <QWidget>

namespace features::parties {

class PartyListModel;

// "Credit Book" at "/credit-book": what all parties owe the shop and what it owes them, the
// parties of one side ("To Receive" holds the settled ones too), and "Add party". A tap on a
// party opens its ledger.
class CreditBookScreen : public settings::WatchedWidget {
    Q_OBJECT
public:
    explicit CreditBookScreen(state::ProviderContainer &container, QWidget *parent = nullptr);
    void showSegment(Segment segment);
    QListView *list() const { return list_; }

private:
    void refresh() override;

    Segment segment_ = Segment::toReceive;
    Segment listed_ = Segment::toReceive;
    QLabel *toReceive_;
    QLabel *toPay_;
    SegmentedSwitch *segments_;
    QStackedWidget *body_;
    QListView *list_;
    PartyListModel *model_;
    QLabel *emptyText_;
};

inline const QString kCreditBookPath = QStringLiteral("/credit-book");

// Attaches the credit book to its route (once, at start-up); the dashboard's tile appears with it.
void registerPartiesPages();

}  // namespace features::parties
