/*
 * Asks what a partner paid for one week and turns the answer into a settlement row. ask() opens
 * the dialog and waits for it; Save passes the typed text to reconciled() and closes with the
 * resulting row as a map, from which ask() builds the row again. Nothing is stored here: the
 * caller receives the row, or nothing, and does the saving.
 */
#include "features/channels/received_dialog.h"

#include "core/region/region_config.h"
#include "core/theme/app_typography.h"
#include "core/utils/money.h"
#include "core/widgets/action_row.h"
#include "core/widgets/app_button.h"
#include "core/widgets/app_text_field.h"
#include "core/widgets/dialogs.h"
#include "core/widgets/text_style.h"
#include "features/channels/channels_model.h"
#include "features/channels/object_names.h"
#include "features/channels/settlement_figures.h"

#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

namespace features::channels {

namespace {
constexpr int kContentWidth = 320;
}

// The title reads `row` before it is moved: a base class is initialised before the members, so the
// initialiser list must keep the title free of `row_`.
ReceivedDialog::ReceivedDialog(ChannelSettlement row, QString reconciledBy, const RegionConfig &region)
    : DialogRoute(row.channelLabel() + QStringLiteral(" · ") + row.weekId, true),
      row_(std::move(row)),
      by_(std::move(reconciledBy)) {
    setObjectName(names::kReceivedDialog);
    setMaxWidth(kContentWidth + 48);
    QLabel *expected =
        styledLabel(QStringLiteral("Expected ") + region.moneyWithPaise(money::fromHundredths(row_.expectedPayoutFils)),
                    AppTypography::bodySmall());
    expected->setProperty("tone", QStringLiteral("muted"));
    body()->addWidget(expected);
    amount_ = new AppTextField(QStringLiteral("Amount actually received"));
    amount_->setObjectName(names::kReceivedAmount);
    amount_->setInputFilter(new QRegularExpressionValidator(QRegularExpression(kReceivedPattern)));
    amount_->setKeyboardType(Qt::ImhFormattedNumbersOnly);
    amount_->setAutofocus(true);
    amount_->setText(receivedFieldText(row_));
    body()->addWidget(amount_);
    body()->addWidget(styledLabel(QStringLiteral("Note (optional)"), AppTypography::label()));
    // Two lines of note, as a statement's remark often needs.
    note_ = new QPlainTextEdit;
    note_->setObjectName(names::kReceivedNote);
    note_->setPlaceholderText(QStringLiteral("e.g. 2 orders refunded by the aggregator"));
    // Tab moves on to the buttons instead of typing a tab into the note.
    note_->setTabChangesFocus(true);
    // The height follows the font: a line spacing of 16 px gives 16 × 2 + 24 = 56 px.
    note_->setFixedHeight(QFontMetrics(note_->font()).lineSpacing() * 2 + 24);
    note_->setPlainText(row_.note.value_or(QString()));
    body()->addWidget(note_);

    AppButton *cancel = AppButton::outlined(QStringLiteral("Cancel"), [this] { close(); });
    AppButton *save = AppButton::primary(QStringLiteral("Save"), [this] {
        // The text and the time are both taken at the press of Save, not when the dialog opens.
        const ChannelSettlement stored = reconciled(row_, amount_->text(), note_->toPlainText(), by_, DateTime::now());
        close(QVariant::fromValue(stored.toMap()));
    });
    save->setObjectName(names::kReceivedSave);
    body()->addLayout(actionRow({cancel, save}));
}

QCoro::Task<std::optional<ChannelSettlement>> ReceivedDialog::ask(QWidget *from, ChannelSettlement row,
                                                                  QString reconciledBy, const RegionConfig *region) {
    // `region` is dereferenced here, so callers must not pass null.
    auto asking = answerOf(from, new ReceivedDialog(std::move(row), std::move(reconciledBy), *region));
    const QVariant value = co_await std::move(asking);
    // Closing without a value leaves the QVariant invalid, which is how Cancel is told from a
    // saved row.
    if (!value.isValid()) co_return std::nullopt;
    co_return ChannelSettlement::fromMap(value.toMap());
}

}  // namespace features::channels
