/*
 * Builds the modal "Параметры" dialog and moves values between its controls and AppSettings, or
 * the open project's balance settings. The constructor builds all five tabs and connects the
 * buttons. prepare() must run before each show: it fills the controls from the settings and from
 * the optional projectBalance hook. The two start-up check boxes write their setting on each
 * click. Everything else is checked and saved only by closePressed(), which emits the project's
 * balance, the program's balance and the chart look before it accepts. The register and unregister
 * buttons call FileAssociation, then refresh their enabled state through GetRegisteredState().
 */
#include "services/widgets/SettingsDialog.h"

#include "platform/AppInfo.h"
#include "platform/widgets/UnitLabel.h"
#include "services/AppSettings.h"
#include "services/FileAssociation.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFileInfo>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QImageReader>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPixmap>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QStyle>
#include <QTabWidget>
#include <QVBoxLayout>

#include <cmath>

namespace kelvara {

namespace {

// The logo frame's size in pixels. showLogo scales every image into it, and the hint text below
// quotes the same 192х68, so a change here needs that text changed too.
constexpr int kLogoWidth = 192;
constexpr int kLogoHeight = 68;

}   // namespace

SettingsDialog::SettingsDialog(AppSettings &settings, UserPrompt &prompt, FileAssociation *association, QWidget *parent)
    : QDialog(parent), m_settings(settings), m_prompt(prompt), m_association(association)
{
    setObjectName(QStringLiteral("SettingsDialog"));
    setWindowTitle(QStringLiteral("Параметры"));
    setWindowFlag(Qt::Tool);
    setModal(true);

    m_tabs = new QTabWidget(this);
    m_tabs->setObjectName(QStringLiteral("PageControl"));

    // ---- "Общие"
    auto *general = new QWidget(m_tabs);
    auto *logoGroup = new QGroupBox(QStringLiteral(" Логотип в отчете "), general);
    m_logo = new QLabel(logoGroup);
    m_logo->setObjectName(QStringLiteral("LogoImage"));
    // A fixed size keeps the group's layout steady whatever picture showLogo puts in, or clears
    // from, the label.
    m_logo->setFixedSize(kLogoWidth, kLogoHeight);
    m_logo->setFrameShape(QFrame::Box);
    m_logo->setAlignment(Qt::AlignCenter);
    m_logo->setToolTip(QStringLiteral("Это изображение будет отображаться в правом верхнем углу отчета"));
    auto *logoText = new QLabel(QStringLiteral("Выберите логотип для отображения в отчете.\nКорректный размер "
                                               "логотипа: 192х68 пикселей."),
                                logoGroup);
    logoText->setWordWrap(true);
    m_logoPath = new QLineEdit(logoGroup);
    m_logoPath->setObjectName(QStringLiteral("LogoPath"));
    // Read-only, so the path changes only through chooseLogo; closePressed writes whatever text is
    // here.
    m_logoPath->setReadOnly(true);
    m_logoButton = new QPushButton(QStringLiteral("..."), logoGroup);
    m_logoButton->setObjectName(QStringLiteral("LogoButton"));
    m_logoButton->setToolTip(QStringLiteral("Выбрать логотип для отчета..."));
    m_logoButton->setAccessibleName(QStringLiteral("Выбрать логотип для отчета..."));
    auto *logoTop = new QHBoxLayout;
    logoTop->addWidget(m_logo);
    logoTop->addWidget(logoText, 1);
    auto *pathRow = new QHBoxLayout;
    pathRow->addWidget(m_logoPath, 1);
    pathRow->addWidget(m_logoButton);
    auto *logoLayout = new QVBoxLayout(logoGroup);
    logoLayout->addLayout(logoTop);
    logoLayout->addLayout(pathRow);
    m_splash = new QCheckBox(QStringLiteral("Показывать заставку в момент запуска"), general);
    m_splash->setObjectName(QStringLiteral("SplashBox"));
    m_tips = new QCheckBox(QStringLiteral("Показывать \"Полезные советы\""), general);
    m_tips->setObjectName(QStringLiteral("TipsBox"));
    auto *generalLayout = new QVBoxLayout(general);
    generalLayout->addWidget(logoGroup);
    generalLayout->addWidget(m_splash);
    generalLayout->addWidget(m_tips);
    generalLayout->addStretch(1);
    m_tabs->addTab(general, QStringLiteral("Общие"));

    // ---- "АКАД"
    auto *acad = new QWidget(m_tabs);
    auto *drawing = new QGroupBox(QStringLiteral("Параметры чертежа AutoCAD"), acad);
    m_scale = new QComboBox(drawing);
    m_scale->setObjectName(QStringLiteral("ScaleBox"));
    // The combo's row index is what prepare loads through scaleIndex() and what closePressed
    // writes, so the list order must match AppSettings' numbering.
    m_scale->addItems(AppSettings::scaleNames());
    m_textHeight = new QLineEdit(drawing);
    m_textHeight->setObjectName(QStringLiteral("TextHeight"));
    // Digits only, but the empty string also matches "[0-9]*", which is why closePressed still has
    // to refuse an empty height.
    m_textHeight->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), m_textHeight));
    auto *drawingLayout = new QFormLayout(drawing);
    drawingLayout->addRow(QStringLiteral("Масштаб:"), m_scale);
    m_textHeight->setMaximumWidth(90);
    drawingLayout->addRow(QStringLiteral("Высота текста:"), withUnit(m_textHeight, QStringLiteral("мм")));
    auto *acadLayout = new QVBoxLayout(acad);
    acadLayout->addWidget(drawing);
    acadLayout->addStretch(1);
    m_tabs->addTab(acad, QStringLiteral("АКАД"));

    // ---- "Внешний вид"
    auto *look = new QWidget(m_tabs);
    auto *charts = new QGroupBox(QStringLiteral(" Диаграммы теплопритоков "), look);
    m_colour = new QCheckBox(QStringLiteral("Цветная диаграмма"), charts);
    m_colour->setObjectName(QStringLiteral("ColourBox"));
    m_soft = new QCheckBox(QStringLiteral("Мягкие цвета"), charts);
    m_soft->setObjectName(QStringLiteral("SoftBox"));
    auto *chartsLayout = new QVBoxLayout(charts);
    chartsLayout->addWidget(m_colour);
    chartsLayout->addWidget(m_soft);
    auto *bars = new QGroupBox(QStringLiteral(" Панель инструментов "), look);
    m_customize = new QPushButton(QStringLiteral("Настроить..."), bars);
    m_customize->setObjectName(QStringLiteral("CustomizeButton"));
    m_reset = new QPushButton(QStringLiteral("Сброс настроек..."), bars);
    m_reset->setObjectName(QStringLiteral("ResetButton"));
    auto *barsLayout = new QHBoxLayout(bars);
    barsLayout->addWidget(m_customize);
    barsLayout->addWidget(m_reset);
    barsLayout->addStretch(1);
    auto *lookLayout = new QVBoxLayout(look);
    lookLayout->addWidget(charts);
    lookLayout->addWidget(bars);
    lookLayout->addStretch(1);
    m_tabs->addTab(look, QStringLiteral("Внешний вид"));

    // ---- "Прочее"
    auto *other = new QWidget(m_tabs);
    auto *assoc = new QGroupBox(QStringLiteral(" Ассоциации файлов программы "), other);
    m_register = new QPushButton(QStringLiteral("Зарегистрировать файлы .qtx2 в системе"), assoc);
    m_register->setObjectName(QStringLiteral("RegisterButton"));
    m_unregister = new QPushButton(QStringLiteral("Удалить регистрацию файлов .qtx2 в системе"), assoc);
    m_unregister->setObjectName(QStringLiteral("UnregisterButton"));
    auto *assocLayout = new QVBoxLayout(assoc);
    assocLayout->addWidget(m_register);
    assocLayout->addWidget(m_unregister);
    auto *otherLayout = new QVBoxLayout(other);
    otherLayout->addWidget(assoc);
    otherLayout->addStretch(1);
    m_tabs->addTab(other, QStringLiteral("Прочее"));

    // ---- "Влажный воздух": the settings of the heat and moisture balance
    auto *air = new QWidget(m_tabs);
    auto *balance = new QGroupBox(air);
    m_balanceGroup = balance;
    // Builds one plain line edit for the balance group, with its range text as the tooltip. The
    // boxes have no validator: closePressed parses them in the locale and BalanceSettings::problem
    // judges the values.
    auto numberBox = [balance](const char *name, const QString &tip) {
        auto *box = new QLineEdit(balance);
        box->setObjectName(QString::fromLatin1(name));
        box->setToolTip(tip);
        box->setMaximumWidth(120);
        return box;
    };
    m_roomHumidity = numberBox("RoomHumidityBox", BalanceSettings::roomHumidityRange());
    m_supplyDt = numberBox("SupplyDtBox", BalanceSettings::supplyDtRange());
    m_pressure = numberBox("PressureBox", BalanceSettings::pressureRange());
    m_altitude = numberBox("AltitudeBox",
                           BalanceSettings::altitudeRange() + QStringLiteral("; пусто: давление задается числом"));
    m_bypass = numberBox("BypassBox", BalanceSettings::bypassRange());
    m_pressureSource = new QLabel(balance);
    m_pressureSource->setObjectName(QStringLiteral("PressureSourceLabel"));
    m_forNewProjects = new QCheckBox(QStringLiteral("Использовать эти значения и для новых проектов"), balance);
    m_forNewProjects->setObjectName(QStringLiteral("ForNewProjectsBox"));
    // Altitude is placed above pressure because the pressure box becomes read-only and follows the
    // altitude once one is typed.
    auto *balanceLayout = new QFormLayout(balance);
    balanceLayout->addRow(QStringLiteral("Относительная влажность в помещении φ, %:"), m_roomHumidity);
    balanceLayout->addRow(QStringLiteral("Перепад температур притока Δt, К:"), m_supplyDt);
    balanceLayout->addRow(QStringLiteral("Высота города над уровнем моря, м:"), m_altitude);
    balanceLayout->addRow(QStringLiteral("Барометрическое давление p, кПа:"), m_pressure);
    balanceLayout->addRow(QStringLiteral("Давление:"), m_pressureSource);
    balanceLayout->addRow(QStringLiteral("Коэффициент обвода воздухоохладителя β:"), m_bypass);
    balanceLayout->addRow(m_forNewProjects);
    auto *airLayout = new QVBoxLayout(air);
    airLayout->addWidget(balance);
    airLayout->addStretch(1);
    m_tabs->addTab(air, QStringLiteral("Влажный воздух"));
    // the pressure follows a typed altitude (standard atmosphere); without one it is typed
    connect(m_altitude, &QLineEdit::textChanged, this, [this] {
        // The default locale is used here, in prepare and in closePressed, so a value shown with a
        // decimal comma parses back the same way.
        const QLocale loc;
        const QString text = m_altitude->text().trimmed();
        bool ok = false;
        const double h = loc.toDouble(text, &ok);
        // Any non-blank text locks the pressure box, even text that does not parse, so the typed
        // pressure cannot disagree with a pending altitude.
        m_pressure->setReadOnly(!text.isEmpty());
        BalanceSettings b;
        // Example: "200" parses, b.setAltitude(200) runs, and the box shows b.pressure with three
        // decimals. An unparsable "2x0" leaves the pressure text as it was and sets the label to
        // "по высоте города".
        if (!text.isEmpty() && ok && std::isfinite(h)) {
            b.setAltitude(h);
            m_pressure->setText(loc.toString(b.pressure, 'f', 3));
        }
        // With a blank or parsed altitude the label comes from b. b is still default-constructed
        // when the altitude is blank, and also when the parse succeeded but gave a non-finite
        // number.
        m_pressureSource->setText(text.isEmpty() ? b.pressureSource(loc)
                                  : ok           ? b.pressureSource(loc)
                                                 : QStringLiteral("по высоте города"));
    });

    m_close = new QPushButton(QStringLiteral("Закрыть"), this);
    m_close->setObjectName(QStringLiteral("CloseButton"));
    // As the default button, Enter also goes through closePressed and its checks.
    m_close->setDefault(true);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(m_close);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_tabs, 1);
    layout->addLayout(buttons);

    // clicked, unlike toggled, does not fire for prepare's setChecked, so only a user's click
    // writes the start-up switches.
    connect(m_splash, &QCheckBox::clicked, this, [this](bool on) { m_settings.writeAutoRunSplash(on); });
    connect(m_tips, &QCheckBox::clicked, this, [this](bool on) { m_settings.writeAutoRunTips(on); });
    connect(m_logoButton, &QPushButton::clicked, this, &SettingsDialog::chooseLogo);
    connect(m_close, &QPushButton::clicked, this, &SettingsDialog::closePressed);
    // The dialog is rejected first, so nothing else on it is saved, and the main window's
    // customization starts with the dialog already closed.
    connect(m_customize, &QPushButton::clicked, this, [this] {
        reject();
        emit customizeRequested();
    });
    connect(m_reset, &QPushButton::clicked, this, [this] { emit resetLayoutRequested(); });
    connect(m_register, &QPushButton::clicked, this, [this] {
        // Without a FileAssociation the list stays empty and no message appears. The button state
        // is refreshed after the attempt whether or not it failed.
        const QStringList failed = m_association ? m_association->registerType() : QStringList();
        GetRegisteredState();
        if (!failed.isEmpty())
            m_prompt.notify(QStringLiteral("Не удалось зарегистрировать тип файлов проекта:\r\n") +
                                failed.join(QStringLiteral("\r\n")),
                            programTitle(), PromptIcon::Warning);
    });
    connect(m_unregister, &QPushButton::clicked, this, [this] {
        const QStringList failed = m_association ? m_association->unregisterType() : QStringList();
        GetRegisteredState();
        if (!failed.isEmpty())
            m_prompt.notify(QStringLiteral("Не удалось отменить регистрацию типа файлов проекта, остались файлы:\r\n") +
                                failed.join(QStringLiteral("\r\n")),
                            programTitle(), PromptIcon::Warning);
    });

    // prepare does not touch these two buttons, so their state comes from here and from each
    // register or unregister click.
    GetRegisteredState();
    resize(460, 340);
}

void SettingsDialog::prepare()
{
    m_splash->setChecked(m_settings.isAutoRunSplash());
    m_tips->setChecked(m_settings.isAutoRunTips());
    m_textHeight->setText(m_settings.acadText());
    m_scale->setCurrentIndex(m_settings.scaleIndex());
    const QString path = m_settings.imagePath();
    m_logoPath->setText(path);
    m_logoPath->setToolTip(path);
    m_colour->setChecked(m_settings.isColor());
    m_soft->setChecked(m_settings.isSmooth());
    showLogo(path);
    // the open project's settings, else the program's that new projects take
    const std::optional<BalanceSettings> project = projectBalance ? projectBalance() : std::nullopt;
    m_editsProject = project.has_value();
    const BalanceSettings b = project.value_or(m_settings.balanceSettings());
    m_balanceGroup->setTitle(m_editsProject
                                 ? QStringLiteral(" Тепловлажностный баланс проекта и I-d диаграмма ")
                                 : QStringLiteral(" Тепловлажностный баланс новых проектов и I-d диаграмма "));
    // The check box is shown only in project mode and is unticked on every prepare, so copying a
    // project's values to the program's defaults needs a fresh tick each time.
    m_forNewProjects->setVisible(m_editsProject);
    m_forNewProjects->setChecked(false);
    const QLocale loc;
    // 15 significant digits keep the stored number almost exactly, so closing without edits parses
    // back practically the same value.
    m_roomHumidity->setText(loc.toString(b.roomHumidity, 'g', 15));
    m_supplyDt->setText(loc.toString(b.supplyDt, 'g', 15));
    // Pressure is set before altitude on purpose. If setting the altitude changes its text, the
    // altitude handler fires and replaces this pressure with the one derived from the altitude,
    // and also locks the box.
    m_pressure->setText(loc.toString(b.pressure, 'g', 15));
    m_altitude->setText(b.altitude ? loc.toString(*b.altitude, 'g', 15) : QString());
    m_bypass->setText(loc.toString(b.bypassFactor, 'g', 15));
    // Written last so the label reflects the loaded settings rather than the handler's own text.
    m_pressureSource->setText(b.pressureSource(loc));
}

void SettingsDialog::GetRegisteredState()
{
    // A null association counts as not registered.
    const bool registered = m_association && m_association->isRegistered();
    m_unregister->setEnabled(registered);
    // With an association, exactly one button is enabled. Without one, registered is false, but
    // `!enabled && m_association` is also false, so both buttons stay disabled.
    m_register->setEnabled(!m_unregister->isEnabled() && m_association);
}

void SettingsDialog::showLogo(const QString &path)
{
    // an empty or unreadable path shows an empty frame
    QImageReader reader(path);
    // The reader reads only for a non-empty path. A read failure gives a null image, which clears
    // the label the same way an empty path does.
    const QImage image = path.isEmpty() ? QImage() : reader.read();
    if (image.isNull()) {
        m_logo->clear();
        return;
    }
    // The image keeps its proportions inside 192×68. For example, 384×68 becomes 192×34, and 96×34
    // is enlarged to 192×68.
    m_logo->setPixmap(
        QPixmap::fromImage(image.scaled(kLogoWidth, kLogoHeight, Qt::KeepAspectRatio, Qt::SmoothTransformation)));
}

void SettingsDialog::chooseLogo()
{
    FileChoice choice;
    choice.title = QStringLiteral("Выбор логотипа");
    choice.filter = QStringLiteral("Изображения формата BMP (*.bmp)|*.bmp");
    // Passes the folder of the current logo as the starting name, or an empty string when there is
    // no logo yet.
    choice.initialName = m_logoPath->text().isEmpty() ? QString() : QFileInfo(m_logoPath->text()).absolutePath();
    const QString file = m_prompt.chooseOpenFile(choice);
    // An empty result leaves both the path and the picture as they were.
    if (file.isEmpty())
        return;
    // The absolute path is shown at once, but it is written to the settings only when closePressed
    // succeeds.
    const QString full = QFileInfo(file).absoluteFilePath();
    showLogo(full);
    m_logoPath->setText(full);
    m_logoPath->setToolTip(full);
}

void SettingsDialog::closePressed()
{
    // This check comes first. On failure the dialog stays open and nothing, including the balance,
    // is written.
    if (m_textHeight->text().trimmed().isEmpty()) {
        m_prompt.notify(QStringLiteral("Поле высоты текста не может быть пустым"), QStringLiteral("Внимание"),
                        PromptIcon::Warning);
        return;
    }
    // the balance settings: numbers in the user's locale, each within its range
    const QLocale loc;
    const auto number = [&loc](QLineEdit *box) {
        bool ok = false;
        const double v = loc.toDouble(box->text().trimmed(), &ok);
        // Text that does not parse becomes NaN rather than 0, so a blank or mistyped box cannot
        // pass as a real zero when b.problem() judges it.
        return ok ? v : std::nan("");
    };
    BalanceSettings b;
    b.roomHumidity = number(m_roomHumidity);
    b.supplyDt = number(m_supplyDt);
    b.pressure = number(m_pressure);
    // A blank altitude leaves b without one, and the typed pressure stands. Otherwise setAltitude
    // runs after the pressure was assigned, so whatever it sets on b comes last.
    if (!m_altitude->text().trimmed().isEmpty())
        b.setAltitude(number(m_altitude));
    b.bypassFactor = number(m_bypass);
    if (const QString problem = b.problem(); !problem.isEmpty()) {
        // The humidity box's parent is the group box, and the group's parent is the "Влажный
        // воздух" page. This relies on that nesting staying as the constructor builds it.
        m_tabs->setCurrentWidget(m_roomHumidity->parentWidget()->parentWidget());
        // Picks the box to focus by words in the problem message, so this depends on
        // BalanceSettings::problem's wording. A message with none of these words lands on the
        // pressure box.
        QLineEdit *bad = problem.contains(QStringLiteral("влажность")) ? m_roomHumidity
                         : problem.contains(QStringLiteral("Перепад")) ? m_supplyDt
                         : problem.contains(QStringLiteral("Высота"))  ? m_altitude
                         : problem.contains(QStringLiteral("обвода"))  ? m_bypass
                                                                       : m_pressure;
        m_prompt.notify(problem, QStringLiteral("Ошибка ввода"), PromptIcon::Warning);
        bad->setFocus();
        bad->selectAll();
        return;
    }
    // In project mode the values go to the project through the signal. They are written as the
    // program's defaults only outside project mode, or when "для новых проектов" is ticked.
    if (m_editsProject)
        emit projectBalanceChosen(b);
    if (!m_editsProject || m_forNewProjects->isChecked()) {
        m_settings.writeBalanceSettings(b);
        emit balanceChanged();
    }
    // Reached only after both checks pass. The remaining parameters are written, the chart look is
    // announced, and then the dialog closes as accepted.
    m_settings.writeParams(m_textHeight->text(), m_scale->currentIndex(), m_logoPath->text(), m_colour->isChecked(),
                           m_soft->isChecked());
    emit chartLookChosen(m_colour->isChecked(), m_soft->isChecked());
    accept();
}

}   // namespace kelvara
