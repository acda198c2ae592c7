#pragma once

#include "core/database/repositories/menu_item_repository.h"
#include "core/utils/result.h"
#include "features/menu/item_form_state.h"

#include <QCoroTask>
#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <variant>
#include <vector>

namespace features::menu {

// What the save reads from the form before the photo upload.
struct ItemSaveDraft {
    QString id{};
    QString name{};
    QString nameAr{};
    QString shortCode{};
    QString counter{};
    double price = 0;
    std::optional<double> parcelPrice{};
    std::optional<int64_t> stock{};
    std::vector<MenuVariation> variations{};
    std::vector<AddOn> addOns{};
    QStringList comboItemIds{};
};

// The first steps of a save: nothing (an empty name or no price), a short-code clash with
// its message, or the draft to go on with. A new item's id is drawn here.
struct SaveStart {
    enum class Kind { Ignored, Clash, Ready };
    Kind kind = Kind::Ignored;
    QString message{};
    ItemSaveDraft draft{};
};
SaveStart beginSave(const ItemFormState &form);

// The first other active item of the menu at open whose code equals `code` (upper case).
std::optional<MenuItem> shortCodeClash(const ItemFormState &form, const QString &code);

// Whether a photo path still has to be uploaded (set and not already a web address).
bool needsUpload(const std::optional<QString> &imagePath);

// The values handed to the menu: a new item, or the edited one as its copy.
std::variant<NewMenuItem, MenuItem> finishSave(const ItemFormState &form, const ItemSaveDraft &draft,
                                               const std::optional<QString> &imagePath);

// What the save calls outside the form.
struct ItemSaveServices {
    // The download address, or the failure (the photo then stays local).
    std::function<QCoro::Task<utils::Result<QString>>(QString itemId, QString localPath)> upload;
    std::function<QCoro::Task<>(NewMenuItem)> add;
    std::function<QCoro::Task<>(MenuItem)> update;
    // Called, while the save goes on, when the upload took too long or failed.
    std::function<void()> onUploadTimedOut;
};

struct ItemSaveOutcome {
    enum class Kind { Ignored, Clash, Saved, Failed };
    Kind kind = Kind::Ignored;
    QString message{};  // the snack bar of a clash or a failure
};

inline constexpr int64_t kImageUploadCapMs = 20'000;

// The whole save: checks, the photo upload (at most 20 s; it goes on after that), the store.
// `saving` is set while it runs and cleared again after a failure, so the form stays editable.
QCoro::Task<ItemSaveOutcome> saveItem(std::shared_ptr<ItemFormState> form, ItemSaveServices services);

}  // namespace features::menu
