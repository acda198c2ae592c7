#pragma once

#include "core/widgets/dialogs.h"
#include "core/widgets/widgets_fwd.h"
#include "features/cashier/screen/dial_pad_entry.h"

#include <QCoroTask>
#include <QMetaType>
#include <QStringList>

#include <cstdint>
#include <optional>

namespace features::cashier {

// What the dial pad's add button hands on.
struct DialPadAnswer {
    int64_t quantity = 0;
    int64_t parcelCount = 1;
    std::optional<QString> note;
};

}  // namespace features::cashier

Q_DECLARE_METATYPE(features::cashier::DialPadAnswer)

namespace features::cashier {

// The quantity dial pad of one item: the entry "<qty> × <parcels>", a note, and the add button.
// There is no cancel: a tap outside or Escape closes it without an answer.
class DialPadDialog : public DialogRoute {
    Q_OBJECT
public:
    struct Setup {
        QString emoji;
        QString title;  // "<item> - <variation>" or the item name
        double unitValue = 0;
        QStringList instructions;  // the category's, for the note
    };
    // `region`: the rules the amounts are shown in.
    DialPadDialog(Setup setup, const RegionConfig &region);

    static DialPadDialog *open(QWidget *from, Setup setup, const RegionConfig &region);
    static QCoro::Task<std::optional<DialPadAnswer>> ask(QWidget *from, Setup setup, const RegionConfig *region);

    void press(const QString &key);
    const DialPadEntry &entry() const { return entry_; }
    const std::optional<QString> &note() const { return note_; }
    // Sets the note from the note dialog's answer: blank clears it, none keeps it.
    void applyNoteAnswer(const std::optional<QString> &answer);
    DialPadAnswer answer() const;

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void placeSurface() override;

private:
    void editNote();
    void addAndClose();
    void refresh();

    Setup setup_;
    const RegionConfig &region_;
    DialPadEntry entry_;
    std::optional<QString> note_;
    AppButton *noteButton_;
    QLabel *entryText_;
    QLabel *summary_;
    AppButton *add_;
    std::vector<AppButton *> keys_;
};

}  // namespace features::cashier
