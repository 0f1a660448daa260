#pragma once
// TipOfTheDayDialog: the tip-of-the-day dialog. "&Далее" shows the next tip (after the last, the first
// again); the check box "&Показывать диалог при загрузке" is ticked at every opening, and its
// state is written as the start-up switch whenever the dialog closes, however it closes.

#include <QDialog>
#include <QStringList>

class QCheckBox;
class QLabel;
class QPushButton;

namespace kelvara {

class AppSettings;

class TipOfTheDayDialog : public QDialog {
    Q_OBJECT
public:
    explicit TipOfTheDayDialog(AppSettings &settings, QWidget *parent = nullptr);

    // Ticks the start-up box and moves on to the next tip; the main window calls it before showing.
    void prepare();
    void next();

    int tipIndex() const { return m_index; }
    QString tipText() const;
    QCheckBox *startUpBox() const { return m_startUp; }
    QPushButton *nextButton() const { return m_next; }
    QPushButton *closeButton() const { return m_close; }

    void done(int r) override;

private:
    AppSettings &m_settings;
    QStringList m_tips;
    int m_index = -1;
    QLabel *m_text = nullptr;
    QCheckBox *m_startUp = nullptr;
    QPushButton *m_next = nullptr;
    QPushButton *m_close = nullptr;
};

}   // namespace kelvara
