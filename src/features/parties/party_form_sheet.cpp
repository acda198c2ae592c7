/*
 * Edits the name, phone and note of a new or stored party and saves them. Whether `existing_`
 * holds a party decides the mode, from the labels and hints to what happens after saving. `save`
 * checks the name, builds the party and hands it to the parties notifier in a task; on success the
 * sheet closes, and on failure it stays open with the typed text. `saving_` allows one save at a
 * time.
 */
#include "features/parties/party_form_sheet.h"

#include "core/state/provider_watcher.h"
#include "core/theme/app_colors.h"
#include "core/theme/app_typography.h"
#include "core/utils/result.h"
#include "core/widgets/app_button.h"
#include "core/widgets/app_text_field.h"
#include "core/widgets/bottom_sheet.h"
#include "core/widgets/route.h"
#include "core/widgets/snack_bar.h"
#include "core/widgets/text_style.h"
#include "core/widgets/widget_task.h"
#include "features/credit/parties_providers.h"
#include "features/parties/object_names.h"
#include "features/parties/parties_log.h"
#include "features/parties/party_detail_screen.h"

#include <QLabel>
#include <QUuid>
#include <QVBoxLayout>

namespace features::parties {

// The watcher gets an empty callback because the form uses it only to reach the container and the
// notifier. Nothing is redrawn when the parties change, so typed text is not overwritten.
PartyFormSheet::PartyFormSheet(std::optional<Party> existing, state::ProviderContainer &container, QWidget *parent)
    : QWidget(parent),
      watcher_(new state::ProviderWatcher(
          this, [] {}, container)),
      existing_(std::move(existing)) {
    setObjectName(names::partyForm);
    const bool adding = !existing_;
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(20, 16, 20, 16);
    column->setSpacing(12);
    column->addWidget(styledLabel(adding ? QStringLiteral("Add party") : QStringLiteral("Edit party"),
                                  AppTypography::headingSmall()));
    name_ = new AppTextField(QStringLiteral("Name"), adding ? QStringLiteral("e.g. Sri Lakshmi Vegetables") : QString());
    name_->setObjectName(names::partyName);
    name_->setAutofocus(adding);
    phone_ = new AppTextField(adding ? QStringLiteral("Phone (for WhatsApp reminders)") : QStringLiteral("Phone"),
                              adding ? QStringLiteral("10-digit mobile") : QString());
    phone_->setObjectName(names::partyPhone);
    phone_->setKeyboardType(Qt::ImhDialableCharactersOnly);
    note_ = new AppTextField(adding ? QStringLiteral("Note (optional)") : QStringLiteral("Note"),
                             adding ? QStringLiteral("Any detail") : QString());
    note_->setObjectName(names::partyNote);
    if (existing_) {
        name_->setText(existing_->name);
        phone_->setText(existing_->phone);
        note_->setText(existing_->note);
    }
    column->addWidget(name_);
    column->addWidget(phone_);
    column->addWidget(note_);
    error_ = styledLabel(QString(), AppTypography::bodySmall());
    error_->setObjectName(names::partyError);
    error_->setWordWrap(true);
    error_->setStyleSheet(QStringLiteral("color: %1;").arg(AppColors::error().name()));
    error_->hide();
    column->addWidget(error_);
    save_ = AppButton::primary(QStringLiteral("Save"), [this] { save(); });
    save_->setObjectName(names::partySave);
    save_->setFillWidth();
    save_->setMinimumHeight(52);
    column->addWidget(save_);
    column->addStretch(1);
}

void PartyFormSheet::open(QWidget *from, state::ProviderContainer &container, std::optional<Party> existing) {
    openBottomSheet(from, new PartyFormSheet(std::move(existing), container), SheetOptions{.heightShare = 0.62});
}

void PartyFormSheet::save() {
    // A second tap while the first save runs is dropped. When adding, it would otherwise build
    // another party with a fresh id.
    if (saving_) return;
    const QString name = name_->text().trimmed();
    // Tested after trimming, so a name of spaces alone is refused too. Phone and note may stay
    // empty.
    if (name.isEmpty()) {
        showSnackBar(this, SnackBarMessage{.text = QStringLiteral("Enter a name")});
        return;
    }
    Party party;
    if (existing_) {
        // Built from the stored party, because an edit goes through the same `addParty` call as a
        // new one.
        party = existing_->copyWith(name, phone_->text().trimmed(), note_->text().trimmed());
    } else {
        party.id = QUuid::createUuid().toString(QUuid::WithoutBraces);
        party.name = name;
        party.phone = phone_->text().trimmed();
        party.note = note_->text().trimmed();
        party.createdAt = DateTime::now();
    }
    saving_ = true;
    save_->setLoading(true);
    error_->hide();
    widgets::start(this, QStringLiteral("CreditBook"), [this, party]() -> QCoro::Task<> {
        QString failure;
        try {
            co_await widgets::bound(this, watcher_->notifier(credit::partiesProvider).addParty(party));
        } catch (const widgets::WidgetGone &) {
            // The form is gone, so the failure branch below must not run: it would touch `error_`
            // and `save_` after their widget was destroyed. Rethrowing ends the task instead.
            throw;
        } catch (...) {
            // Has to be called inside the handler, where the exception is still the current one;
            // the text is kept for the branch below.
            failure = utils::currentCause();
        }
        if (!failure.isEmpty()) {
            partiesLog(QStringLiteral("party save failed: %1").arg(failure));
            // Released only on failure, so the form can be saved again. After a success `saving_`
            // stays true, and a tap while the sheet closes stores nothing more.
            saving_ = false;
            save_->setLoading(false);
            error_->setText(QStringLiteral("Could not save the party"));
            error_->show();
            co_return;
        }
        const bool adding = !existing_;
        if (Route *route = Route::of(this)) route->close();
        // The new ledger opens at once, so its first entry can be recorded.
        if (adding) PartyDetailScreen::push(party.id, watcher_->container());
    });
}

}  // namespace features::parties
