#pragma once

// The online order dialog: the partner channel and its order reference for the cart. It reads
// the cart once when it opens and changes it only on SAVE or Remove.

#include "core/state/state_fwd.h"
#include "core/widgets/dialogs.h"
#include "core/widgets/widgets_fwd.h"

#include <QStringList>

#include <optional>

namespace features::cashier {

class OnlineOrderDialog : public DialogRoute {
    Q_OBJECT
public:
    OnlineOrderDialog(QStringList channels, state::ProviderContainer &container, int screenWidth);
    const std::optional<QString> &chosenChannel() const { return channel_; }
    void submit();

private:
    void choose(const QString &channel);
    void showError(std::optional<QString> error);

    state::ProviderContainer &container_;
    QStringList channels_;
    std::optional<QString> channel_;
    std::optional<QString> error_;
    QList<Chip *> chips_;
    AppTextField *reference_;
};

// Opens the dialog over `from` with the enabled partner channels; nothing without any.
void openOnlineOrderDialog(QWidget *from, state::ProviderContainer &container);

}  // namespace features::cashier
