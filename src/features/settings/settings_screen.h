#pragma once

#include "core/state/state_fwd.h"
#include "core/widgets/widgets_fwd.h"
#include "features/settings/watched_widget.h"
#include "features/settings/widgets/followed_text.h"

#include <QCoroTask>
#include <QString>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

struct RestaurantSettings;

namespace features::settings {

struct HubServices;

// The settings hub behind "/settings": the restaurant's identity and receipt logo, the index of
// every settings page, the app's information with the founder unlock, and the account with its
// actions. The fields are read from the settings once; the record changes only on Save.
class SettingsScreen : public WatchedWidget {
    Q_OBJECT
public:
    // Asks for one picture file; none when nothing was picked.
    using LogoPicker = std::function<QCoro::Task<std::optional<QString>>(QWidget *)>;

    // `picker` defaults to the desktop's file dialog.
    explicit SettingsScreen(state::ProviderContainer &container, QWidget *parent = nullptr, LogoPicker picker = {});

    void save();
    void pickLogo();
    void removeLogo();
    void tapVersion();
    bool founderUnlocked() const { return founderUnlocked_; }

private:
    void refresh() override;
    void fillEmptyFields();
    // The detail fields follow the stored record until typed in; `typed` false shows it whatever was typed.
    void followDetails(const RestaurantSettings &settings, bool typed);
    void rebuildIndex();
    void refreshBanner();
    void refreshLogoRow();
    void setLogoBusy(bool busy);
    // Shows the spinner in place of the logo buttons while `work` runs, also when it fails.
    QCoro::Task<> whileLogoBusy(QCoro::Task<> work);
    QCoro::Task<> uploadLogo(QString picked);
    QCoro::Task<> deleteLogo();
    std::shared_ptr<const HubServices> services() const;
    // A row of a section: its page, or the store's own entry for "Buy a Printer".
    void openRow(const QString &path);

    LogoPicker picker_;
    AppButton *save_;
    QWidget *banner_;
    QLabel *bannerTitle_;
    QLabel *bannerText_;
    AppTextField *name_;
    AppTextField *nameAr_;
    AppTextField *address_;
    AppTextField *phone_;
    AppTextField *taxNumber_;
    AppTextField *upi_;
    std::vector<std::pair<FollowedText, QString RestaurantSettings::*>> details_;
    QWidget *logoRow_;
    std::optional<std::pair<QString, bool>> shownLogo_;  // the logo shown and whether it was uploading
    QVBoxLayout *indexHolder_;
    QWidget *index_ = nullptr;
    QString indexShape_;  // the rows, cards and buttons the index was made with
    QLabel *accountName_ = nullptr;
    QLabel *accountPhone_ = nullptr;
    bool saving_ = false;
    bool logoBusy_ = false;
    int versionTaps_ = 0;
    bool founderUnlocked_ = false;
};

}  // namespace features::settings
