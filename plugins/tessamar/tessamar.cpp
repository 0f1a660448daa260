// Tessamar: the window of "Подробнее..." — what the program is, its version and the folders it
// reads. A double click on the program's name shows the build details.

#include <QApplication>
#include <QCoreApplication>
#include <QDialog>
#include <QDate>
#include <QDir>
#include <QLocale>
#include <QFileInfo>
#include <QLabel>
#include <QMouseEvent>
#include <QPointer>
#include <QPushButton>
#include <QSysInfo>
#include <QVBoxLayout>
#include <QtGlobal>

#if defined(_WIN32)
#define KELVARA_EXPORT extern "C" __declspec(dllexport)
#else
#define KELVARA_EXPORT extern "C" __attribute__((visibility("default")))
#endif

namespace {

// The program's main window owns the window (not whatever window is active: a window that closes
// and deletes itself would take this one with it).
QWidget *ownerWindow()
{
    for (QWidget *w : QApplication::topLevelWidgets())
        if (w->inherits("QMainWindow") && w->isVisible())
            return w;
    return QApplication::activeWindow();
}

QPointer<QDialog> infoWindow;

class NameLabel : public QLabel {
public:
    NameLabel(const QString &text, QLabel *details, QWidget *parent) : QLabel(text, parent), m_details(details) {}

protected:
    void mouseDoubleClickEvent(QMouseEvent *e) override
    {
        m_details->setVisible(!m_details->isVisible());
        e->accept();
    }

private:
    QLabel *m_details;
};

QString folderLine(const QDir &dir, const QString &name)
{
    const bool present = QFileInfo(dir.filePath(name)).isDir();
    return QStringLiteral("%1: %2").arg(name, present ? QStringLiteral("установлена") : QStringLiteral("нет"));
}

// The compiler's build date ("Dec  3 2026") in Russian: "3 декабря 2026 г.".
QString buildDateText()
{
    const QString compiled = QStringLiteral(__DATE__).simplified();
    const QDate date = QLocale::c().toDate(compiled, QStringLiteral("MMM d yyyy"));
    if (!date.isValid())
        return compiled;
    return QLocale(QLocale::Russian, QLocale::Russia).toString(date, QStringLiteral("d MMMM yyyy 'г.'"));
}

QDialog *makeWindow()
{
    auto *w = new QDialog(ownerWindow());
    w->setAttribute(Qt::WA_DeleteOnClose);
    w->setObjectName(QStringLiteral("MoreInfoWindow"));
    w->setWindowTitle(QStringLiteral("Подробнее"));
    // the data beside the program (a build tree), or in ../share/kelvara for an installed program
    QDir dir(QCoreApplication::applicationDirPath());
    if (!dir.exists(QStringLiteral("Xml_db")) && dir.exists(QStringLiteral("../share/kelvara/Xml_db")))
        dir.setPath(QDir::cleanPath(dir.filePath(QStringLiteral("../share/kelvara"))));

    auto *details = new QLabel(w);
    details->setObjectName(QStringLiteral("BuildDetails"));
    details->setText(QStringLiteral("Версия сборки: %1\nСобрана: %2 %3\nQt: %4 (при сборке %5)\nСистема: %6")
                         .arg(QStringLiteral(KELVARA_VERSION), buildDateText(), QStringLiteral(__TIME__),
                              QString::fromLatin1(qVersion()), QStringLiteral(QT_VERSION_STR),
                              QSysInfo::prettyProductName()));
    details->setTextInteractionFlags(Qt::TextSelectableByMouse);
    details->setVisible(false);

    auto *name = new NameLabel(QStringLiteral("Kelvara версия 1.2"), details, w);
    QFont big = name->font();
    big.setBold(true);
    big.setPointSizeF(big.pointSizeF() * 1.6);
    name->setFont(big);
    name->setToolTip(QStringLiteral("Дважды щелкните, чтобы увидеть сведения о сборке"));

    auto *text = new QLabel(QStringLiteral("Расчет теплопритоков в помещения здания летом: солнечная радиация через "
                                           "окна, стены и кровлю, люди, освещение, наружный воздух и "
                                           "оборудование, почасово с 6 до 18 часов."),
                            w);
    text->setWordWrap(true);
    QStringList folders{QStringLiteral("Папка данных программы: ") + QDir::toNativeSeparators(dir.absolutePath())};
    for (const char *f : {"Xml_db", "Report", "Help", "Norms", "Tutorial", "Maps"})
        folders << folderLine(dir, QString::fromLatin1(f));
    auto *paths = new QLabel(folders.join(u'\n'), w);
    paths->setTextInteractionFlags(Qt::TextSelectableByMouse);
    auto *close = new QPushButton(QStringLiteral("Закрыть"), w);
    QObject::connect(close, &QPushButton::clicked, w, &QDialog::close);

    auto *layout = new QVBoxLayout(w);
    layout->addWidget(name);
    layout->addWidget(text);
    layout->addSpacing(8);
    layout->addWidget(paths);
    layout->addWidget(details);
    layout->addStretch(1);
    layout->addWidget(close, 0, Qt::AlignRight);
    w->resize(480, 320);
    return w;
}

} // namespace

KELVARA_EXPORT void ShowForm()
{
    if (!infoWindow)
        infoWindow = makeWindow();
    infoWindow->show();
    infoWindow->raise();
    infoWindow->activateWindow();
}
