#pragma once

#include "core/widgets/widgets_fwd.h"

#include <QWidget>

namespace features::store {

// A product picture: the photo at `link` (a download link or a local file; a tinted box while
// it loads), or a printer icon on a tinted box when there is none or it cannot be loaded.
class ProductPicture : public QWidget {
    Q_OBJECT
public:
    ProductPicture(const QString &link, int width, int height, QWidget *parent = nullptr);
    bool showsPrinterIcon() const;

private:
    QLabel *icon_;
};

}  // namespace features::store
