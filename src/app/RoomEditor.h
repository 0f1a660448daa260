#pragma once
// RoomEditor: the tabs of the room editor on the "Помещения" tab — "Общие данные", the windows,
// the walls, the roof and the other gains — bound by hand to the current row of RoomQuery.
//
// Every editor shows its field of the current row and follows the table's notifications; typing
// or choosing puts the row into edit state and writes the field, then runs the trigger the rules
// give that control (orientation and wall type choices, roof choices, activity, people counts,
// lighting, room area, air flow, other sources, geometry boxes, spin boxes). The calculation
// itself lives in HeatGainCalculator: the editor installs its two callbacks, so the calculation
// redraws the element charts and fills the result boxes. Choice handlers that run only because
// another room became current find the row in browse state and write nothing.
//
// The status panels, the tree and the calls of the selection hook and of the change notification
// belong to the main window.

#include "calc/HeatGainCalculator.h"

#include <QPointer>
#include <QWidget>

#include <array>

class QLineEdit;
class QVBoxLayout;
class QGridLayout;
class QTabWidget;
class QToolButton;
class QLabel;
class QPushButton;
class QTimer;

namespace kelvara {

class BoundComboBox;
class BoundLineEdit;
class BoundRadioGroup;
class BoundSpinBox;
class ElementChartView;
class GainPieChart;
class NavigatorBar;
class ProjectDocument;
class UserPrompt;
struct ChartSettings;

class RoomEditor : public QWidget {
    Q_OBJECT
public:
    // Buttons that open a catalog or a dialog of a later part of the program (disabled until
    // that dialog is connected).
    enum class Picker {
        Glazing1,
        Glazing2,
        Glazing3,
        SunProtection1,
        SunProtection2,
        SunProtection3,
        Wall1,
        Wall2,
        Wall3,
        Roof,
        HeatSources,
        Count
    };

    RoomEditor(ProjectDocument &doc, UserPrompt *prompt, QWidget *parent = nullptr);
    ~RoomEditor() override;

    QTabWidget *tabs() const { return m_tabs; }
    // The help page of the page shown ("windows.html"), opened by F1.
    QString helpTopic() const;
    // "Пиковый час: …": the current room's coincident peak (empty on a floor or without solar tables).
    QLabel *peakLine() const { return m_peakLine; }
    // "Явные … Вт · скрытые … Вт · влага … г/ч · ε … · приток … м³/ч": the room's heat and moisture
    // balance (empty on a floor), with its "I-d диаграмма..." button.
    QLabel *balanceLine() const { return m_balanceLine; }
    QPushButton *idChartButton() const { return m_idChartButton; }
    // What the name and number boxes show (the save and close checks read them).
    QString nameBoxText() const;
    QString numberBoxText() const;
    // Re-reads every editor from the current row and shows the calculation's result boxes.
    void refresh();
    // Re-forms the balance line (after a change of the balance settings).
    void showBalanceLine();

    ElementChartView *elementChart(ElementChart c) const { return m_charts[size_t(c)]; }
    // The pie of the current room; a pie still to follow the result fields of a post catches up
    // first.
    GainPieChart *pieChart() const;
    QToolButton *pickerButton(Picker p) const { return m_pickers[size_t(p)]; }
    // The look of the seven element charts (start-up settings).
    void applyChartSettings(const ChartSettings &settings);

signals:
    // A width or height box (length) or the roof area box (area) was entered or left, with its
    // CAD target number: the CAD capture commands follow these.
    void measureBoxEntered(int target, bool area);
    void measureBoxLeft(int target, bool area);
    // "I-d диаграмма..." under the pages.
    void idChartRequested();

private:
    QWidget *buildGeneralPage();
    QWidget *buildWindowPage(int n);
    QWidget *buildWallPage(int n);
    QWidget *buildRoofPage();
    QWidget *buildOtherPage();
    // From `column` on: width × height = area and the catalog button.
    void layOutGeometry(QGridLayout *geo, QWidget *width, QWidget *height, QWidget *area, QWidget *fromBase,
                        int column = 0);
    void layOutElementPage(QWidget *page, QVBoxLayout *left, QWidget *resultGroup, ElementChart c);
    NavigatorBar *storeNavigator(QWidget *parent);
    QToolButton *pickerButtonFor(Picker p, const QString &hint, QWidget *parent);
    BoundLineEdit *shown(const QString &field, QWidget *parent, bool number = true);
    // A box of the number `field`, with the range and kind its input rule gives.
    BoundLineEdit *numberBox(const QString &field, QWidget *parent);
    QLineEdit *resultBox(const QString &name, QWidget *parent);
    QWidget *scrolled(QWidget *page);

    // Binding of the geometry boxes (width, height, roof area) and of the other-sources box.
    void bindGeometryBox(BoundLineEdit *box, int cadTarget, bool area, bool postOnLeave);
    void bindZeroRule(BoundLineEdit *box);

    // Handlers.
    void onTabChanged(int index);
    void chooseWallType(int wall, int index);
    void chooseRoof(const QString &field, const QStringList &items, int index);
    void activityChanged(bool byUser);
    void lampLoadChanged();
    void lampChanged();
    // "тепловыделение … Вт/м²" beside the specific load: the gain per m² of floor.
    void showLampSpecific();
    void areaEdited(const QString &text);
    void flowEdited(const QString &text);
    void peopleCountEdited(const QString &field, int value);

    void roomRowChanged();
    void fieldOfRowChanged(int pos);
    void showBoxes();
    void showPeople(const PeopleHeat &p);
    void showPie();
    void showPeakLine();
    void redraw(ElementChart c);
    bool postIfEditing();
    bool beginEdit();
    void reportTableError(const QString &message);
    // A typed value outside its box's range: the box already shows the stored value again.
    void refuseInput(const QString &message);

    Table &room();
    QLocale numberLocale() const;

    QPointer<ProjectDocument> m_doc;
    UserPrompt *m_prompt;
    QTabWidget *m_tabs = nullptr;
    int m_lastTab = 0;
    bool m_revertingTab = false;

    BoundLineEdit *m_name = nullptr;
    BoundLineEdit *m_number = nullptr;
    BoundLineEdit *m_floor = nullptr;
    BoundLineEdit *m_area = nullptr;
    BoundLineEdit *m_temp = nullptr;

    std::array<QLineEdit *, kElements> m_windowResults{};
    std::array<QLineEdit *, kElements> m_wallResults{};
    QLineEdit *m_roofResult = nullptr;
    QLineEdit *m_peopleFull = nullptr;
    QLineEdit *m_peopleSensible = nullptr;
    QLineEdit *m_peopleMoisture = nullptr;
    BoundLineEdit *m_lampResult = nullptr;
    BoundLineEdit *m_airResult = nullptr;

    std::array<BoundSpinBox *, 3> m_people{};
    BoundRadioGroup *m_activity = nullptr;
    BoundRadioGroup *m_lampType = nullptr;
    BoundRadioGroup *m_lampPlace = nullptr;
    BoundRadioGroup *m_lampLoad = nullptr;
    BoundLineEdit *m_lampInt = nullptr;
    QLabel *m_lampSpecific = nullptr;
    BoundLineEdit *m_flow = nullptr;
    BoundLineEdit *m_other = nullptr;

    std::array<ElementChartView *, 7> m_charts{};
    // Charts whose element was calculated while the room table's views were frozen (a walk over
    // every room): drawn once, for the room current when the views are told of the cursor.
    std::array<bool, 7> m_chartsStale{};
    GainPieChart *m_pie = nullptr;
    QLabel *m_peakLine = nullptr;
    QLabel *m_balanceLine = nullptr;
    QPushButton *m_idChartButton = nullptr;
    // A post writes several result fields one by one: the pie and the peak line follow them once,
    // afterwards.
    QTimer *m_peakLater = nullptr;
    bool m_piePending = false;
    std::array<QToolButton *, size_t(Picker::Count)> m_pickers{};

    // The room and activity PeopleSet was last loaded for.
    quint64 m_peopleRoom = 0;
    QString m_peopleActivity;
};

}   // namespace kelvara
