#pragma once

#include "core/state/state_fwd.h"
#include "core/widgets/widgets_fwd.h"
#include "features/settings/watched_widget.h"

#include <QStringList>
#include <QWidget>

#include <optional>
#include <utility>

namespace features::settings {

// "Payment Methods": the built-in methods and the restaurant's own ones, each removable
// ("paymentMethods.remove.<n>"), and the add row ("paymentMethods.name", "paymentMethods.add").
class PaymentMethodsScreen : public WatchedWidget {
    Q_OBJECT
public:
    explicit PaymentMethodsScreen(state::ProviderContainer &container, QWidget *parent = nullptr);

private:
    void refresh() override;
    void add();
    void remove(const QString &name);

    QVBoxLayout *builtIn_;
    QVBoxLayout *own_;
    AppTextField *name_;
    std::optional<std::pair<QStringList, QStringList>> shownLists_;  // the built-in and the own methods
};

}  // namespace features::settings
