#pragma once

#include "core/state/state_fwd.h"
#include "core/widgets/keyed_rows.h"
#include "core/widgets/widgets_fwd.h"
#include "features/settings/watched_widget.h"
#include "models/money_account.h"

#include <QPointer>
#include <QWidget>

#include <memory>

namespace features::bank {

class NewTransferSheet;

// "Fund Transfer": today's transfers with their sum, and the NEW TRANSFER sheet that records one.
class FundTransferScreen : public settings::WatchedWidget {
    Q_OBJECT
public:
    explicit FundTransferScreen(state::ProviderContainer &container, QWidget *parent = nullptr);
    ~FundTransferScreen() override;
    // Opens the new-transfer sheet, or says two accounts are needed first.
    void openSheet();
    NewTransferSheet *sheet() const;

private:
    void refresh() override;

    PriceText *total_;
    QWidget *needAccounts_;
    QWidget *empty_;
    QVBoxLayout *tiles_;
    std::unique_ptr<widgets::KeyedRows<QString, FundTransfer>> transferTiles_;
    QPointer<QWidget> openSheet_;
};

}  // namespace features::bank
