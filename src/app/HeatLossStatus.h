#pragma once
// HeatLossStatus: the status bar's panel of the building's winter heat losses
// ("Теплопотери: … Вт") beside the summer total. It follows the rooms and the winter inputs, and
// forms its text once after a burst of changes.

#include <QLabel>

namespace kelvara {

class ProjectDocument;

class HeatLossStatus : public QLabel {
    Q_OBJECT
public:
    HeatLossStatus(ProjectDocument &doc, QWidget *parent = nullptr);
    void refresh();

private:
    void refreshLater();

    ProjectDocument &m_doc;
    bool m_pending = false;
};

}   // namespace kelvara
