#pragma once
// HeatLossPage: the page "Теплопотери" of the room editor. The winter inputs of the current room
// (W_*) on the left, each box empty while the room takes the method's default (shown greyed in the
// box); on the right the elements of the envelope with their A, K, Δt, n, 1 + Σβ and Q, the heated
// air Q_в, the household gain Q_быт and the room's heat losses Q. It follows the room table (a wall
// typed on its page changes the losses here) and the project's winter values.

#include <QPointer>
#include <QWidget>

#include <map>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableWidget;

namespace kelvara {

class ProjectDocument;
class UserPrompt;

class HeatLossPage : public QWidget {
    Q_OBJECT
public:
    HeatLossPage(ProjectDocument &doc, UserPrompt *prompt, QWidget *parent = nullptr);

    // Shows the current room's inputs and losses again.
    void refresh();
    QTableWidget *elementTable() const { return m_elements; }
    QLabel *totalLabel() const { return m_total; }

protected:
    void showEvent(QShowEvent *event) override;

private:
    QLineEdit *numberBox(const QString &field, QWidget *parent);
    QComboBox *choiceBox(const QString &field, const QStringList &items, QWidget *parent);
    void commitNumber(const QString &field);
    void commitChoice(const QString &field);
    void store(const QString &field, const QVariant &value);
    void fillZones();
    void refreshLater();
    int roomInc() const;
    QLocale numberLocale() const;

    QPointer<ProjectDocument> m_doc;
    UserPrompt *m_prompt;
    std::map<QString, QLineEdit *> m_numbers;
    std::map<QString, QComboBox *> m_choices;
    QComboBox *m_living = nullptr;
    QLineEdit *m_wallLength = nullptr;
    QPushButton *m_fillZones = nullptr;
    QLabel *m_project = nullptr;
    QTableWidget *m_elements = nullptr;
    QLabel *m_envelope = nullptr;
    QLabel *m_air = nullptr;
    QLabel *m_household = nullptr;
    QLabel *m_total = nullptr;
    bool m_showing = false;   // the boxes are being filled: their signals store nothing
    bool m_stale = true;
};

}   // namespace kelvara
