#pragma once

#include "core/state/state_fwd.h"
#include "core/widgets/widgets_fwd.h"
#include "models/party.h"

#include <QWidget>

#include <optional>

namespace features::parties {

// "Add party" (a new party, whose ledger opens once it is stored) or "Edit party" (name, phone
// and note of a stored one). A failed store shows its error and the form can be saved again.
// Controls: "partyForm.name", ".phone", ".note", ".save", ".error".
class PartyFormSheet : public QWidget {
    Q_OBJECT
public:
    explicit PartyFormSheet(std::optional<Party> existing, state::ProviderContainer &container,
                            QWidget *parent = nullptr);
    static void open(QWidget *from, state::ProviderContainer &container, std::optional<Party> existing = std::nullopt);

private:
    void save();

    state::ProviderWatcher *watcher_;
    std::optional<Party> existing_;
    AppTextField *name_;
    AppTextField *phone_;
    AppTextField *note_;
    QLabel *error_;
    AppButton *save_;
    bool saving_ = false;
};

}  // namespace features::parties
