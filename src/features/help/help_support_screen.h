#pragma once

#include <QWidget>

namespace features::help {

// The maker's contacts and a few questions with their answers; the rows only show.
class HelpSupportScreen : public QWidget {
    Q_OBJECT
public:
    explicit HelpSupportScreen(QWidget *parent = nullptr);
};

}  // namespace features::help
