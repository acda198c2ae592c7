#pragma once

#include "core/state/state_fwd.h"
#include "core/widgets/widgets_fwd.h"
#include "features/bank/fund_transfers.h"
#include "features/settings/watched_widget.h"

#include <QWidget>

#include <functional>

namespace features::bank {

// The NEW TRANSFER sheet: amount, kind, From, To (with their balances) and a description. CONFIRM
// hands the transfer to `onConfirm` once and then only shows its progress.
class NewTransferSheet : public settings::WatchedWidget {
    Q_OBJECT
public:
    using Confirm = std::function<void(FundTransfer transfer, bool fromIsDrawer, bool toIsDrawer)>;
    NewTransferSheet(state::ProviderContainer &container, Confirm onConfirm, QWidget *parent = nullptr);

    // CONFIRM's work: checks, builds the transfer and hands it on.
    void confirm();
    bool isSaving() const { return saving_; }

private:
    void refresh() override;
    void fillTo();

    Confirm onConfirm_;
    AppTextField *amount_;
    QComboBox *kind_;
    QComboBox *from_;
    QComboBox *to_;
    QLabel *fromBalance_;
    QLabel *toBalance_;
    QPlainTextEdit *description_;
    QLabel *note_;
    AppButton *confirm_;
    bool saving_ = false;
    bool filling_ = false;
};

}  // namespace features::bank
