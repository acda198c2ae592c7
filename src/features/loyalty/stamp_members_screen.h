#pragma once

#include "core/state/state_fwd.h"
#include "core/widgets/keyed_rows.h"
#include "core/widgets/widgets_fwd.h"
#include "features/loyalty/loyalty_customer.h"
#include "features/loyalty/members_model.h"
#include "features/settings/watched_widget.h"

#include <QWidget>

#include <memory>
#include <optional>
#include <utility>
#include <vector>

class PageBar;

namespace features::loyalty {

// "/settings/loyalty-members": every phone with a card joined with the members' details, full
// cards first, searched and filtered, each with a WhatsApp text of where it stands. Reads only.
class StampMembersScreen : public settings::WatchedWidget {
    Q_OBJECT
public:
    explicit StampMembersScreen(state::ProviderContainer &container, QWidget *parent = nullptr);
    // Fetches the members' details again (opening, pull, business change).
    void load();

private:
    // A member with the card size its count is shown against.
    using ShownMember = std::pair<Member, int64_t>;

    void refresh() override;
    void showList();
    QWidget *row(const Member &member, int64_t cardSize);

    PageBar *bar_;
    PullToRefresh *pull_;
    QWidget *body_;
    QLabel *offTitle_;
    QLabel *offText_;
    QWidget *offNotice_;
    QLabel *loading_;
    QLabel *membersCount_;
    QLabel *fullCount_;
    AppTextField *search_;
    ChipRow *segments_;
    QVBoxLayout *rows_;
    QLabel *emptyTitle_;
    QLabel *emptyText_;
    std::unique_ptr<widgets::KeyedRows<QString, ShownMember>> memberRows_;
    std::shared_ptr<const std::vector<LoyaltyCustomer>> details_;
    bool loading_flag_ = true;
    std::optional<QString> business_;
    bool businessSeen_ = false;
    MemberSegment segment_ = MemberSegment::all;
    MemberMerge merge_;
    int loads_ = 0;
};

void registerMembersPage();

}  // namespace features::loyalty
