#pragma once

#include <QMainWindow>

// The application's one top-level window; screens are shown inside it.
class MainWindow : public QMainWindow {
    Q_OBJECT
public:
    explicit MainWindow(QWidget *parent = nullptr);
};
