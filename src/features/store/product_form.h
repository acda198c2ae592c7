#pragma once

#include "core/widgets/widgets_fwd.h"
#include "features/store/product_form_model.h"

#include <QCoroTask>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

namespace features::settings {
class SettingsSwitch;
}

namespace features::store {

struct ShopGateway;

// The maker's "Add printer" / "Edit printer" sheet: photos kept and newly picked, name, price,
// description and visibility. Save uploads the new photos, writes the product, refreshes the
// catalogue and then closes with "<name> saved ✓".
class ProductForm : public QWidget {
    Q_OBJECT
public:
    // Picked picture files, ready for upload (shrunk); empty when nothing was picked.
    using PickPhotos = std::function<QCoro::Task<QStringList>(QWidget *from)>;

    ProductForm(std::optional<ShopProduct> product, std::shared_ptr<const ShopGateway> gateway,
                std::function<QCoro::Task<>()> refreshCatalogue, PickPhotos pickPhotos, QWidget *parent = nullptr);

    // The form as typed, with its pictures.
    ProductDraft draft() const;
    bool isSaving() const { return saving_; }
    void addPhotos();
    void save();
    // Shows the spinner on Save (pictures).
    void setSaving(bool saving);
    // Pictures added by the picker, as after a pick (pictures and tests).
    void addPictures(const QStringList &files);

private:
    void showPhotos();
    QWidget *thumb(const QString &picture, std::function<void()> remove);
    QWidget *addTile();

    std::optional<ShopProduct> product_;
    std::shared_ptr<const ShopGateway> gateway_;
    std::function<QCoro::Task<>()> refreshCatalogue_;
    PickPhotos pickPhotos_;
    QString id_;
    QStringList kept_;
    QStringList picked_;
    bool saving_ = false;
    QWidget *photos_;
    FlowLayout *photoFlow_;
    AppTextField *name_;
    AppTextField *price_;
    QPlainTextEdit *description_;
    settings::SettingsSwitch *visible_;
    AppButton *save_;
};

// Picks any number of pictures with the file dialog and shrinks them for the shop.
QCoro::Task<QStringList> pickProductPhotos(QWidget *from);

}  // namespace features::store
