#pragma once

#include "core/state/state_fwd.h"
#include "core/widgets/widgets_fwd.h"
#include "features/parties/entry_form_model.h"

#include <QColor>
#include <QWidget>

#include <vector>

namespace features::parties {

// Records one "You Gave" or "You Got" entry; when money moved (a method or an account chosen)
// also its posting on the money accounts, tied to the open shift when it went through the
// drawer. Controls: "entryForm.amount", ".date", ".method.<method>", ".account", ".note", ".save".
class EntryFormSheet : public QWidget {
    Q_OBJECT
public:
    EntryFormSheet(QString partyId, QString type, QColor color, QString title, state::ProviderContainer &container,
                   QWidget *parent = nullptr);
    static void open(QWidget *from, state::ProviderContainer &container, QString partyId, QString type, QColor color,
                     QString title);
    // As a day picked in the calendar (the hour and minute stay).
    void pickDay(const QDate &day);

private:
    void showChoices();
    void chooseMethod(const QString &method);
    void save();

    state::ProviderWatcher *watcher_;
    QString partyId_;
    QString type_;
    DateTime at_;
    QString method_;
    std::optional<QString> accountId_;
    std::vector<MoneyAccount> shownAccounts_;
    AppTextField *amount_;
    QPushButton *date_;
    std::vector<QPushButton *> chips_;
    QWidget *accountBox_;
    QComboBox *account_;
    AppTextField *note_;
    QLabel *error_;
    AppButton *save_;
    bool saving_ = false;
};

}  // namespace features::parties
