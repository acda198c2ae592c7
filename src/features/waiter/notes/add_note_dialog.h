#pragma once

#include "core/widgets/dialogs.h"
#include "core/widgets/widgets_fwd.h"

#include <QCoroTask>
#include <QStringList>

#include <optional>
#include <vector>

namespace features::waiter {

// The note of one order line: a text field and quick-tag chips (the category's instructions,
// then the twelve tags) that add or remove their token. OK answers the trimmed text (possibly
// empty); Cancel, a tap outside or Escape answers nothing.
class AddNoteDialog : public DialogRoute {
    Q_OBJECT
public:
    static constexpr int kMaxLength = 180;

    AddNoteDialog(const QStringList &instructions, const std::optional<QString> &note, const QString &itemName);

    static AddNoteDialog *open(QWidget *from, const QStringList &instructions, const std::optional<QString> &note,
                               const QString &itemName);
    static QCoro::Task<std::optional<QString>> show(QWidget *from, QStringList instructions,
                                                    std::optional<QString> note, QString itemName);

    QString text() const;

protected:
    void showEvent(QShowEvent *event) override;

private:
    void setNoteText(const QString &text);
    void limitLength();
    void refreshChips();

    QPlainTextEdit *field_;
    QLabel *counter_;
    QStringList instructions_;
    std::vector<Chip *> instructionChips_;
    std::vector<Chip *> presetChips_;
};

}  // namespace features::waiter
