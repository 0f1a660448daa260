#pragma once
// ReferenceCommands: the reference editors as the main window carries them — each dialog created
// the first time it is needed; the main-window commands "База данных городов РФ", "База данных помещений", "Другие
// источники", "Шаблоны названий этажей", "Таблицы интенсивности", "Отношение солнечных
// напряжений", the two equivalent-temperature commands and "Коэффициенты коррекции для наклонной
// поверхности"; the room editor's "..." beside the other gains (the gain dialog, whose "ОК" writes
// RES_DRUGOE and posts the room); and the "Проект" tab's "Адресная книга" and "Добавить в
// адресную книгу".

#include "platform/FirstUse.h"
#include "refdata/widgets/DialogRunner.h"

#include <QObject>

#include <functional>

class QDialog;
class QWidget;

namespace kelvara {

class ProjectDocument;
class ProjectTab;
class ReferenceStore;
class RoomEditor;
class AddressBookDialog;
class ApplianceGainsDialog;
class CitiesEditor;
class HeatSourcesEditor;
class RoofEquivalentTempEditor;
class WallEquivalentTempEditor;
class SolarRatioEditor;
class RoomNamesEditor;
class SolarHeatEditor;
class FloorTemplatesEditor;
class TiltCorrectionEditor;
class UserPrompt;

class ReferenceCommands : public QObject {
    Q_OBJECT
public:
    using HandlerSetter = std::function<void(const QString &name, std::function<void()> handler)>;

    // window: the parent of the dialogs; runDialog shows them modally.
    ReferenceCommands(QWidget &window, DialogRunner runDialog, ProjectDocument &doc, ReferenceStore &store,
                      UserPrompt *prompt);
    ~ReferenceCommands() override;

    void connectCommands(const HandlerSetter &setHandler);
    // The "..." of the other gains (enabled from now on).
    void connectRoomEditor(RoomEditor &editor);
    // The two address-book buttons (enabled with a project).
    void connectProjectTab(ProjectTab &tab);

    // The acts of the buttons.
    void openHeatGains();
    void openAddressBook();
    void addToAddressBook();

    // The dialogs, each made when first asked for.
    CitiesEditor *cityForm() const { return m_cities.get(); }
    SolarHeatEditor *solarForm() const { return m_solar.get(); }
    SolarRatioEditor *ratioForm() const { return m_ratios.get(); }
    RoofEquivalentTempEditor *roofProfileForm() const { return m_roofProfiles.get(); }
    WallEquivalentTempEditor *wallProfileForm() const { return m_wallProfiles.get(); }
    TiltCorrectionEditor *tiltForm() const { return m_tilt.get(); }
    HeatSourcesEditor *heatSourceForm() const { return m_sources.get(); }
    ApplianceGainsDialog *heatGainForm() const { return m_gains.get(); }
    AddressBookDialog *addressBookForm() const { return m_book.get(); }
    RoomNamesEditor *roomNameForm() const { return m_roomNames.get(); }
    FloorTemplatesEditor *templateForm() const { return m_templates.get(); }

private:
    int run(QDialog &d);

    DialogRunner m_runDialog;
    ProjectDocument &m_doc;
    ReferenceStore &m_store;
    UserPrompt *m_prompt;
    ProjectTab *m_projectTab = nullptr;
    QWidget &m_window;
    FirstUse<SolarRatioEditor> m_ratios;
    FirstUse<SolarHeatEditor> m_solar;
    FirstUse<FloorTemplatesEditor> m_templates;
    FirstUse<WallEquivalentTempEditor> m_wallProfiles;
    FirstUse<RoofEquivalentTempEditor> m_roofProfiles;
    FirstUse<ApplianceGainsDialog> m_gains;
    FirstUse<AddressBookDialog> m_book;
    FirstUse<HeatSourcesEditor> m_sources;
    FirstUse<TiltCorrectionEditor> m_tilt;
    FirstUse<CitiesEditor> m_cities;
    FirstUse<RoomNamesEditor> m_roomNames;
};

}   // namespace kelvara
