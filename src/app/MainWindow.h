#pragma once
// The program's only top-level window.

#include <QMainWindow>

namespace kelvara {

class MainWindow : public QMainWindow {
    Q_OBJECT
public:
    explicit MainWindow(QWidget *parent = nullptr);
};

} // namespace kelvara
