// The start-up baseline: a minimal Qt program that shows a maximised main window with one label
// and ends after its first paint, as kelvara does under KELVARA_QUIT_AFTER_FIRST_PAINT.
#include <QApplication>
#include <QEvent>
#include <QLabel>
#include <QMainWindow>
#include <QTimer>

namespace {
class FirstPaintQuit : public QObject {
public:
    using QObject::QObject;
    bool eventFilter(QObject *, QEvent *e) override
    {
        if (e->type() == QEvent::Paint && !m_done) {
            m_done = true;
            QTimer::singleShot(0, qApp, &QCoreApplication::quit);
        }
        return false;
    }

private:
    bool m_done = false;
};
} // namespace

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
