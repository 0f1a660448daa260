// The start-up baseline: a minimal Qt program that shows a maximised main window with one label
// and ends after its first paint, as kelvara does under KELVARA_QUIT_AFTER_FIRST_PAINT.
#include <QApplication>
#include <QEvent>
#include <QLabel>
#include <QMainWindow>
#include <QTimer>

#include <chrono>
#include <cstdio>
#include <ctime>

namespace {

// For scripts/bench: the wall clock (ns since the epoch) and the process's CPU time (ns) at the
// end of the first paint, on stdout.
void reportFirstPaint()
{
    const auto wall =
        std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::system_clock::now().time_since_epoch());
    const double cpu = double(std::clock()) / CLOCKS_PER_SEC;
    std::printf("first-paint %lld %lld\n", static_cast<long long>(wall.count()), static_cast<long long>(cpu * 1e9));
    std::fflush(stdout);
}
class FirstPaintQuit : public QObject {
public:
    using QObject::QObject;
    bool eventFilter(QObject *, QEvent *e) override
    {
        if (e->type() == QEvent::Paint && !m_done) {
            m_done = true;
            QTimer::singleShot(0, qApp, [] {
                reportFirstPaint();
                QCoreApplication::quit();
            });
        }
        return false;
    }

private:
    bool m_done = false;
};
}   // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QMainWindow window;
    window.setWindowTitle(QStringLiteral("Kelvara"));
    window.setCentralWidget(new QLabel(QStringLiteral("Kelvara")));
    app.installEventFilter(new FirstPaintQuit(&app));
    window.showMaximized();
    return app.exec();
}
