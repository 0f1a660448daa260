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
class TAdresForm;
class TBytTechForm;
class TCityEditForm;
class TDopIstokForm;
class TEqTForm;
class TEqTStenaForm;
class TNaprajzhenForm;
class TRoomNameEditForm;
class TSumIntForm;
class TTemplateForm;
class TUgolForm;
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
    TCityEditForm *cityForm() const { return m_cities.get(); }
    TSumIntForm *solarForm() const { return m_solar.get(); }
    TNaprajzhenForm *ratioForm() const { return m_ratios.get(); }
    TEqTForm *roofProfileForm() const { return m_roofProfiles.get(); }
    TEqTStenaForm *wallProfileForm() const { return m_wallProfiles.get(); }
    TUgolForm *tiltForm() const { return m_tilt.get(); }
    TDopIstokForm *heatSourceForm() const { return m_sources.get(); }
    TBytTechForm *heatGainForm() const { return m_gains.get(); }
    TAdresForm *addressBookForm() const { return m_book.get(); }
    TRoomNameEditForm *roomNameForm() const { return m_roomNames.get(); }
    TTemplateForm *templateForm() const { return m_templates.get(); }

private:
    int run(QDialog &d);

    DialogRunner m_runDialog;
    ProjectDocument &m_doc;
    ReferenceStore &m_store;
    UserPrompt *m_prompt;
    ProjectTab *m_projectTab = nullptr;
    QWidget &m_window;
    FirstUse<TNaprajzhenForm> m_ratios;
    FirstUse<TSumIntForm> m_solar;
    FirstUse<TTemplateForm> m_templates;
    FirstUse<TEqTStenaForm> m_wallProfiles;
    FirstUse<TEqTForm> m_roofProfiles;
    FirstUse<TBytTechForm> m_gains;
    FirstUse<TAdresForm> m_book;
    FirstUse<TDopIstokForm> m_sources;
    FirstUse<TUgolForm> m_tilt;
    FirstUse<TCityEditForm> m_cities;
    FirstUse<TRoomNameEditForm> m_roomNames;
};

} // namespace kelvara
