#pragma once

#include "core/state/state_fwd.h"
#include "core/widgets/widgets_fwd.h"
#include "features/parties/credit_book_model.h"
#include "features/settings/watched_widget.h"

#include <QWidget>

namespace features::parties {

class LedgerListModel;

// One party's ledger: its balance with the WhatsApp reminder, the note, the history day by day
// with running balances (a bill's entry opens the bill), "You Gave" and "You Got", editing and
// deleting the party and deleting single entries with their postings.
class PartyDetailScreen : public settings::WatchedWidget {
    Q_OBJECT
public:
    explicit PartyDetailScreen(QString partyId, state::ProviderContainer &container, QWidget *parent = nullptr);
    static void push(const QString &partyId, state::ProviderContainer &container);
    QListView *history() const { return history_; }

    // The actions, as the screen's controls start them.
    void deleteEntry(const PartyEntry &entry);
    void openBill(const QString &number);

private:
    void refresh() override;
    void deleteParty();
    void remind();

    QString partyId_;
    std::optional<Party> party_;
    QLabel *title_;
    IconButton *edit_;
    IconButton *remove_;
    QStackedWidget *states_;
    AppCard *balanceCard_;
    QLabel *balanceLabel_;
    QLabel *balanceAmount_;
    QLabel *phone_;
    AppButton *remind_;
    AppCard *noteCard_;
    QLabel *note_;
    QListView *history_;
    LedgerListModel *model_;
    QLabel *noEntries_;
};

}  // namespace features::parties
