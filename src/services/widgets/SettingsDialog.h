#pragma once
// SettingsDialog: the settings dialog "Параметры" with the tabs "Общие", "АКАД", "Внешний вид" and
// "Прочее", and "Влажный воздух" (φ_in, Δt, p and β of the heat and moisture balance: the open
// project's own, or with no project open the program's that new projects take). Created once;
// every show reads the settings afresh. The two start-up check boxes are
// written at once; everything else only by "Закрыть", which refuses an empty text height. The
// chart look and the menu layout belong to the main window: the dialog calls it through hooks.

#include "calc/MoistAir.h"
#include "platform/UserPrompt.h"

#include <QDialog>

#include <functional>
#include <optional>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTabWidget;

namespace kelvara {

class AppSettings;
class FileAssociation;

class SettingsDialog : public QDialog {
    Q_OBJECT
public:
    SettingsDialog(AppSettings &settings, UserPrompt &prompt, FileAssociation *association, QWidget *parent = nullptr);

    // Reads the settings into the controls; the main window calls it before every show.
    void prepare();
    // Enables exactly one of the two registration buttons after what is registered.
    void GetRegisteredState();

    // The open project's balance settings (nothing: no project open): the tab then edits them.
    std::function<std::optional<BalanceSettings>()> projectBalance;

    QTabWidget *tabs() const { return m_tabs; }
    QCheckBox *splashBox() const { return m_splash; }
    QCheckBox *tipsBox() const { return m_tips; }
    QLineEdit *textHeight() const { return m_textHeight; }
    QComboBox *scale() const { return m_scale; }
    QLineEdit *logoPath() const { return m_logoPath; }
    QLabel *logo() const { return m_logo; }
    QCheckBox *colourBox() const { return m_colour; }

    QCheckBox *softBox() const { return m_soft; }
    QPushButton *closeButton() const { return m_close; }
    QPushButton *logoButton() const { return m_logoButton; }
    QPushButton *customizeButton() const { return m_customize; }
    QPushButton *resetButton() const { return m_reset; }
    QPushButton *registerButton() const { return m_register; }
    QPushButton *unregisterButton() const { return m_unregister; }
    QLineEdit *roomHumidityBox() const { return m_roomHumidity; }
    QLineEdit *supplyDtBox() const { return m_supplyDt; }
    QLineEdit *pressureBox() const { return m_pressure; }
    QLineEdit *altitudeBox() const { return m_altitude; }
    QLineEdit *bypassBox() const { return m_bypass; }
    QLabel *pressureSourceLabel() const { return m_pressureSource; }
    QCheckBox *forNewProjectsBox() const { return m_forNewProjects; }

    void chooseLogo();
    void closePressed();

signals:
    // "Цветная диаграмма" and "Мягкие цвета" after "Закрыть".
    void chartLookChosen(bool colour, bool soft);
    // "Настроить..." (after the dialog closed) and "Сброс настроек...".
    void customizeRequested();
    void resetLayoutRequested();
    // The program's balance settings after "Закрыть" wrote them.
    void balanceChanged();
    // The open project's balance settings chosen by "Закрыть".
    void projectBalanceChosen(const kelvara::BalanceSettings &b);

private:
    void showLogo(const QString &path);

    AppSettings &m_settings;
    UserPrompt &m_prompt;
    FileAssociation *m_association;
    QTabWidget *m_tabs = nullptr;
    QLabel *m_logo = nullptr;
    QLineEdit *m_logoPath = nullptr;
    QPushButton *m_logoButton = nullptr;
    QCheckBox *m_splash = nullptr;
    QCheckBox *m_tips = nullptr;
    QComboBox *m_scale = nullptr;
    QLineEdit *m_textHeight = nullptr;
    QCheckBox *m_colour = nullptr;
    QCheckBox *m_soft = nullptr;
    QPushButton *m_customize = nullptr;
    QPushButton *m_reset = nullptr;
    QPushButton *m_register = nullptr;
    QPushButton *m_unregister = nullptr;
    QPushButton *m_close = nullptr;
    QLineEdit *m_roomHumidity = nullptr;
    QLineEdit *m_supplyDt = nullptr;
    QLineEdit *m_pressure = nullptr;
    QLineEdit *m_altitude = nullptr;
    QLineEdit *m_bypass = nullptr;
    QLabel *m_pressureSource = nullptr;
    QCheckBox *m_forNewProjects = nullptr;
    QGroupBox *m_balanceGroup = nullptr;
    bool m_editsProject = false;   // the tab shows the open project's settings
};

}   // namespace kelvara
