#include "app/MainWindow.h"

#include "platform/AppInfo.h"

namespace kelvara {

MainWindow::MainWindow(QWidget *parent) : QMainWindow(parent)
{
    setWindowTitle(programTitle());
    resize(1024, 720);
}

} // namespace kelvara
