#pragma once
// HeatLossProjectGroup: the project's winter values on the "Проект" tab — the design outdoor
// temperature of the cold period Тн (the city's by default), the building height Нзд and whether
// the building is a dwelling (the default of its rooms). A value outside its range is refused:
// the box shows the stored value again and the line under the boxes says why.

#include <QGroupBox>

class QCheckBox;
class QLabel;
class QLineEdit;

namespace kelvara {

class ProjectDocument;

class HeatLossProjectGroup : public QGroupBox {
    Q_OBJECT
public:
    HeatLossProjectGroup(ProjectDocument &doc, QWidget *parent = nullptr);

    QLineEdit *outdoorBox() const { return m_outdoor; }
    QLineEdit *heightBox() const { return m_height; }
    QCheckBox *dwellingBox() const { return m_dwelling; }
    QLabel *refusalLine() const { return m_refusal; }

private:
    void showValues();
    void commit();

    ProjectDocument &m_doc;
    QLineEdit *m_outdoor;
    QLineEdit *m_height;
    QCheckBox *m_dwelling;
    QLabel *m_refusal;
    bool m_showing = false;
};

}   // namespace kelvara
