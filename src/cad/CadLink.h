#pragma once
// CadLink: the link to a drawing open in the running CAD application, held by the main window.
//
// The user connects once ("Связь с AutoCAD"); while a width or height box (targets 9..20) or the roof
// area box (target 8) of the room editor has the focus, "Определить длину" / "Определить площадь"
// are offered. Choosing one sends the CAD program's own measuring command to the attached drawing;
// when the next command of that drawing ends, a DIST or AREA result is read back, converted from
// drawing millimetres to metres or square metres, rounded to two decimals and stored in the target
// field of the current room, which is posted (and so recalculated) as typing the value would do.
// A timer follows the drawing that is active in the CAD program; closing the attached drawing
// drops the link to "not connected".
//
// The link holds the state and the handlers only; the main window shows the state (the tick of
// the connect command, status panel 2, the enabling of the two measuring commands) from the
// signals. Errors of the CAD side while measuring or following are swallowed (logged).

#include "cad/CadBackend.h"

#include <QLocale>
#include <QLoggingCategory>
#include <QObject>
#include <QString>
#include <QTimer>

#include <functional>
#include <memory>
#include <optional>

namespace kelvara {

Q_DECLARE_LOGGING_CATEGORY(lcCadLink)

class Table;
class UserPrompt;

// A numbered editor and the room field it fills.
struct CadTarget {
    int number;
    const char *field;
    bool area;        // an area (AREA) or a length (DIST)
    double maximum;   // the largest value the editor takes
};
// Numbers 1..20; null for any other number.
const CadTarget *cadTarget(int number);

// The conversions of the link. Both give none for a value that is not a number.
// DISTANCE (a number, or a number's text in the locale) / 1000, rounded to two decimals.
std::optional<double> distanceInMetres(const QVariant &distance, const QLocale &locale = QLocale());
// The number after the first "Area = " of the last prompt, up to the first "." after it (its fraction
// is dropped), / 1 000 000, rounded to two decimals; 0 when the prompt has no "Area = ".
std::optional<double> areaInSquareMetres(const QString &lastPrompt, const QLocale &locale = QLocale());

class CadLink : public QObject {
    Q_OBJECT
public:
    CadLink(std::unique_ptr<CadBackend> backend, Table &rooms, UserPrompt *prompt, QObject *parent = nullptr);
    ~CadLink() override;

    // ---- State ------------------------------------------------------------------------------------
    bool isConnected() const { return bAcadConnected; }
    bool isCommandSent() const { return bAcadCommandSent; }
    int lineTargetTag() const { return LineTargetTag; }
    int areaTargetTag() const { return AreaTargetTag; }
    QString lastDoc() const { return LastDoc; }
    bool hasApplication() const { return AcadApp != nullptr; }
    bool lineCommandEnabled() const { return m_lineEnabled; }
    bool areaCommandEnabled() const { return m_areaEnabled; }
    QTimer &checkTimer() { return AcadCheckTimer; }
    // The locale numbers are read in (the user's by default).
    void setLocale(const QLocale &locale) { m_locale = locale; }
    // Puts the main window at the not-topmost position of the window order.
    std::function<void()> lowerMainWindow;

    // ---- Commands and notifications ---------------------------------------------------------------
    // "Связь с AutoCAD": connects (again); a failure is told to the user.
    void GetAcadActionExecute();
    // "Определить длину" / "Определить площадь".
    void LineActExecute();
    void AreaActExecute();
    // The room editor's numbered boxes receive or lose the focus.
    void editorEntered(int number);
    void editorLeft(int number);
    // One tick of the check timer: follows the active drawing.
    void AcadCheckTimerTimer();

signals:
    // Connected or not: the tick of "Связь с AutoCAD" and status panel 2 follow.
    void connectedChanged(bool connected);
    // The enabling of the two measuring commands changed.
    void commandsChanged();
    // A measured value was stored in the field.
    void measured(const QString &field, double value);

private:
    std::shared_ptr<CadApplication> GetAcadApplication(bool visible);
    void attach(const std::shared_ptr<CadDocument> &doc);
    void detach();
    void sendCommand(const QString &line);
    void setCommandEnabled(bool area, bool on);

    // The events of the attached drawing.
    void AcadDocument1BeginCommand(const QString &name);
    void AcadDocument1EndCommand(const QString &name);
    void AcadDocument1BeginClose();
    void connectionLost();

    // Writes the value into the current room's field of the target and posts the row; on any
    // failure the row is left as it was and CadError is thrown.
    void store(int number, double value);

    std::unique_ptr<CadBackend> m_backend;
    Table &m_rooms;
    UserPrompt *m_prompt;
    QLocale m_locale;

    std::shared_ptr<CadApplication> AcadApp;
    std::shared_ptr<CadDocument> AcadDocument1;   // the attached document, null when none
    QString LastDoc;
    bool bAcadConnected = false;
    bool bAcadCommandSent = false;
    int LineTargetTag = 0;
    int AreaTargetTag = 0;
    QTimer AcadCheckTimer;
    bool m_lineEnabled = false;
    bool m_areaEnabled = false;
};

}   // namespace kelvara
