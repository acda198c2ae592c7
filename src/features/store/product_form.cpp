/*
 * Lets the maker fill in a product and drives the two slow jobs around it, picking photos and
 * saving. The constructor loads the fields from draftOf, draft() reads them back, and save()
 * checks that copy with draftError before handing it to saveProduct. The photo lists kept_ and
 * picked_ are the state behind the tiles, so a change to either must be followed by showPhotos.
 * Both jobs are coroutines that may outlast the form, so they hold it through a QPointer and look
 * again after waiting.
 */
#include "features/store/product_form.h"

#include "features/store/object_names.h"
#include "features/store/product_photos.h"
#include "features/store/product_picture.h"
#include "features/store/store_widgets.h"
#include "features/store/store_providers.h"

#include "features/menu/menu_photos.h"
#include "features/settings/widgets/settings_switch.h"

#include "core/theme/app_colors.h"
#include "core/theme/app_typography.h"
#include "core/theme/icon.h"
#include "core/utils/async.h"
#include "core/utils/result.h"
#include "core/widgets/app_button.h"
#include "core/widgets/app_text_field.h"
#include "core/widgets/flow_layout.h"
#include "core/widgets/layout_clear.h"
#include "core/widgets/route.h"
#include "core/widgets/snack_bar.h"
#include "core/widgets/text_style.h"

#include <QCoroSignal>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace features::store {

namespace {

constexpr int kThumb = 84;

// Does nothing without an anchor: save() passes a window that may have gone by the time the answer
// comes.
void snack(QWidget *anchor, const QString &text) {
    if (anchor) showSnackBar(anchor, SnackBarMessage{.text = text, .durationMs = 4000});
}

QLabel *heading(const QString &text, QWidget *parent) {
    return styledLabel(text, AppTypography::label(), parent);
}

}  // namespace

ProductForm::ProductForm(std::optional<ShopProduct> product, std::shared_ptr<const ShopGateway> gateway,
                         std::function<QCoro::Task<>()> refreshCatalogue, PickPhotos pickPhotos, QWidget *parent)
    : QWidget(parent),
      product_(std::move(product)),
      gateway_(std::move(gateway)),
      refreshCatalogue_(std::move(refreshCatalogue)),
      pickPhotos_(std::move(pickPhotos)) {
    setObjectName(QLatin1String(names::productForm));
    // Without a product this is an empty draft, so the same lines below fill the form for adding
    // and for editing. An empty id_ makes saveProduct create one.
    const ProductDraft start = draftOf(product_);
    id_ = start.id;
    kept_ = start.keptPictures;

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(20, 8, 20, 20);
    column->setSpacing(12);
    column->addWidget(styledLabel(product_ ? QStringLiteral("Edit printer") : QStringLiteral("Add printer"),
                                  AppTypography::headingMedium(), this));

    column->addWidget(heading(QStringLiteral("Photos"), this));
    photos_ = new QWidget(this);
    photoFlow_ = new FlowLayout(photos_, 10, 10);
    photoFlow_->setContentsMargins(0, 8, 8, 0);
    column->addWidget(photos_);

    name_ = new AppTextField(QStringLiteral("Printer name"), QStringLiteral("e.g. 2-inch Thermal Printer"), this);
    name_->setObjectName(QLatin1String(names::productFormName));
    name_->setText(start.name);
    column->addWidget(name_);
    price_ = new AppTextField(QStringLiteral("Price (₹)"), QStringLiteral("e.g. 1499"), this);
    price_->setObjectName(QLatin1String(names::productFormPrice));
    price_->setKeyboardType(Qt::ImhFormattedNumbersOnly);
    price_->setText(start.price);
    column->addWidget(price_);
    column->addWidget(heading(QStringLiteral("Description"), this));
    description_ = multiLineField(QStringLiteral("Specs, warranty, etc."), 3, this);
    description_->setObjectName(QLatin1String(names::productFormDescription));
    description_->setPlainText(start.description);
    column->addWidget(description_);

    auto *visibleRow = new QHBoxLayout;
    visibleRow->addWidget(styledLabel(QStringLiteral("Visible to customers"), AppTypography::bodyLarge(), this), 1);
    visible_ = new settings::SettingsSwitch(this);
    visible_->setObjectName(QLatin1String(names::productFormVisible));
    visible_->setChecked(start.active);
    visibleRow->addWidget(visible_);
    column->addLayout(visibleRow);

    save_ = AppButton::primary(QStringLiteral("Save"), [this] { save(); }, this);
    save_->setObjectName(QLatin1String(names::productFormSave));
    save_->setFillWidth();
    column->addWidget(save_);
    column->addStretch(1);
    // Needs photos_, photoFlow_ and kept_ to be set, and also adds the tile for picking more.
    showPhotos();
}

// Texts are passed on as typed; draftError and saveProduct do the trimming and the price parsing.
ProductDraft ProductForm::draft() const {
    ProductDraft d;
    d.id = id_;
    d.name = name_->text();
    d.price = price_->text();
    d.description = description_->toPlainText();
    d.active = visible_->isChecked();
    d.keptPictures = kept_;
    d.newPictures = picked_;
    return d;
}

// Rebuilds the whole flow from the two lists: with two kept photos and one picked it shows three
// thumbs and then the add tile. Kept ones come first, the same order in which saveProduct lists
// them. Each remove action holds its own copy of the link or path instead of an index, as indexes
// shift once an entry is taken out.
void ProductForm::showPhotos() {
    clearLayout(photoFlow_);
    for (int i = 0; i < kept_.size(); ++i)
        photoFlow_->addWidget(thumb(kept_[i], [this, picture = kept_[i]] {
            kept_.removeOne(picture);
            showPhotos();
        }));
    for (int i = 0; i < picked_.size(); ++i)
        photoFlow_->addWidget(thumb(picked_[i], [this, picture = picked_[i]] {
            picked_.removeOne(picture);
            showPhotos();
        }));
    photoFlow_->addWidget(addTile());
    // The number of rows may have changed, so the outer layout has to ask for the size again.
    photos_->updateGeometry();
}

// The remove badge's tap area reaches past the picture's corner; the red circle shows inside it.
constexpr int kBadgeTap = 44;
constexpr int kBadge = 24;
// (44 - 24) / 2 = 10 px of margin on each side of the circle.
constexpr int kBadgeInset = (kBadgeTap - kBadge) / 2;
// Each photo (and the add tile) sits at this offset in its holder, the badge's circle over its
// top right corner.
constexpr int kThumbTop = kBadgeTap - kBadgeInset - kBadge / 2 - 4;

// The holder is 84 + 18 = 102 px square, with the photo in its lower left, leaving room above and
// to the right for the badge. The caller supplies what removal does, so kept and picked photos
// share this code.
QWidget *ProductForm::thumb(const QString &picture, std::function<void()> remove) {
    auto *holder = new QWidget(photos_);
    holder->setFixedSize(kThumb + kThumbTop, kThumb + kThumbTop);
    auto *photo = new ProductPicture(picture, kThumb, kThumb, holder);
    photo->move(0, kThumbTop);
    auto *badge = new QPushButton(holder);
    badge->setObjectName(QStringLiteral("productForm.removePhoto"));
    badge->setToolTip(QStringLiteral("Remove photo"));
    badge->setAccessibleName(QStringLiteral("Remove photo"));
    badge->setCursor(Qt::PointingHandCursor);
    badge->setFixedSize(kBadgeTap, kBadgeTap);
    badge->setIcon(Icon::icon(Icon::close, AppColors::background(), 16));
    badge->setIconSize(QSize(16, 16));
    // The margin keeps the drawn circle small inside the finger-sized button.
    badge->setStyleSheet(QStringLiteral("QPushButton { background: %1; border-radius: %2px; border: none; margin: %3px; }")
                             .arg(cssColor(AppColors::error()))
                             .arg(kBadge / 2)
                             .arg(kBadgeInset));
    // At x = 102 - 44 = 58 the circle covers 68 to 92 across and 10 to 34 down. Its centre (80,
    // 22) lies 4 px inside the photo's corner at (84, 18).
    badge->move(holder->width() - kBadgeTap, 0);
    badge->raise();
    connect(badge, &QPushButton::clicked, this, std::move(remove));
    return holder;
}

// The holder has the same size and offset as a photo's, so the tile lines up with the thumbs
// beside it.
QWidget *ProductForm::addTile() {
    auto *tile = new QPushButton(QStringLiteral("+\nAdd"), photos_);
    tile->setObjectName(QLatin1String(names::productFormAddPhotos));
    tile->setCursor(Qt::PointingHandCursor);
    tile->setFixedSize(kThumb, kThumb);
    tile->setStyleSheet(QStringLiteral("QPushButton { background: %1; color: %2; border: 1px dashed %3; "
                                       "border-radius: 10px; font-weight: 600; margin-top: 0px; }")
                            .arg(cssColor(AppColors::surfaceLight()), cssColor(AppColors::neonGreen()),
                                 cssColor(AppColors::surfaceBorder())));
    connect(tile, &QPushButton::clicked, this, [this] { addPhotos(); });
    auto *holder = new QWidget(photos_);
    holder->setFixedSize(kThumb + kThumbTop, kThumb + kThumbTop);
    tile->setParent(holder);
    // Comes after setParent, which puts a widget at (0, 0) of its new parent.
    tile->move(0, kThumbTop);
    return holder;
}

// Adds after the earlier picks and does not look for duplicates.
void ProductForm::addPictures(const QStringList &files) {
    picked_ << files;
    showPhotos();
}

void ProductForm::addPhotos() {
    if (!pickPhotos_) return;
    QPointer<ProductForm> self(this);
    // The lambda captures nothing and takes its values as parameters: those are copied into the
    // coroutine and live until it ends, while captures would die with the temporary lambda at the
    // first wait.
    async::fireAndForget(
        [](QPointer<ProductForm> self, PickPhotos pick) -> QCoro::Task<> {
            auto picking = pick(self);
            const QStringList files = co_await picking;
            // The form may have been closed while the dialog was open, and an empty list means
            // nothing was picked.
            if (self && !files.isEmpty()) self->addPictures(files);
        }(self, pickPhotos_),
        QStringLiteral("Store"));
}

void ProductForm::setSaving(bool saving) {
    saving_ = saving;
    save_->setLoading(saving);
    save_->setEnabled(!saving);
}

// Works on a copy of the form, so typing during the upload does not change what is written. The
// saving_ check ignores a second call while one is running.
void ProductForm::save() {
    if (saving_) return;
    const ProductDraft typed = draft();
    if (const auto error = draftError(typed)) {
        snack(this, *error);
        return;
    }
    setSaving(true);
    QPointer<ProductForm> self(this);
    // The message after a successful save appears when the form is already closing, so it is
    // anchored to the window instead.
    QPointer<QWidget> window(this->window());
    // The coroutine has its own share of the gateway and its own copy of the draft, so a save
    // under way goes on even if the form is closed.
    async::fireAndForget(
        [](QPointer<ProductForm> self, QPointer<QWidget> window, std::shared_ptr<const ShopGateway> gateway,
           ProductDraft typed, std::function<QCoro::Task<>()> refresh) -> QCoro::Task<> {
            auto saving = saveProduct(gateway, typed, refresh);
            const utils::Result<QString> outcome = co_await saving;
            // A form closed meanwhile hears nothing.
            if (!self) co_return;
            // Unlocks Save before the outcome is looked at: after a failure the form stays open
            // with what was typed and can be sent again.
            self->setSaving(false);
            if (!outcome) {
                snack(self, outcome.message());
                co_return;
            }
            if (Route *route = Route::of(self)) route->close();
            snack(window, outcome.value());
        }(self, window, gateway_, typed, refreshCatalogue_),
        QStringLiteral("Store"));
}

// Shows the dialog without blocking and resumes when it finishes. Cancelling gives an empty list,
// which addPhotos takes as no change.
QCoro::Task<QStringList> pickProductPhotos(QWidget *from) {
    auto *dialog = new QFileDialog(from ? from->window() : nullptr, QStringLiteral("Choose photos"), QString(),
                                   QString::fromLatin1(menu::kPhotoFileFilter));
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setFileMode(QFileDialog::ExistingFiles);
    // The dialog deletes itself on closing and also goes with its parent window, so the plain
    // pointer cannot be relied on after the wait.
    QPointer<QFileDialog> guard(dialog);
    dialog->open();
    auto finished = qCoro(dialog, &QFileDialog::finished);
    const int result = co_await finished;
    if (!guard || result != QDialog::Accepted) co_return QStringList();
    // Copied out before the next wait, during which the dialog may be deleted.
    const QStringList files = guard->selectedFiles();
    auto keeping = keepPickedPhotos(files, pickedPhotoFolder());
    co_return co_await keeping;
}

}  // namespace features::store
