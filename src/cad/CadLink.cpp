/*
 * Connects the room table to a drawing in the running CAD application through a CadBackend.
 * Connecting fetches the active document, attaches to its events and starts a one-second timer
 * that re-attaches whenever another drawing becomes active. Focus on a numbered editor records its
 * target and enables the length or area command. Sending that command sets bAcadCommandSent, and
 * the next EndCommand of the attached drawing reads DISTANCE or LASTPROMPT, divides it by 1000 or
 * 1 000 000, and writes the result into the current room through store. AcadDocument1 is the one
 * attached document, and only attach and detach set it.
 */
#include "cad/CadLink.h"

#include "platform/NumberText.h"
#include "platform/Rounding.h"
#include "platform/Table.h"
#include "platform/UserPrompt.h"

#include <cmath>

namespace kelvara {

// Info and above are logged by default, so the qCDebug of the timer tick stays silent unless the
// category is enabled.
Q_LOGGING_CATEGORY(lcCadLink, "kelvara.cad.link", QtInfoMsg)

namespace {

// Each row holds the editor number, the room table field, whether it is an area, and the largest
// value store accepts. Numbers 1 to 7 are listed, but editorEntered never selects them, so only 8
// to 20 ever receive measurements.
const CadTarget kTargets[] = {
    {1, "R_AREA", true, 5000},
    {2, "R_OKNO1_AREA", true, 1000000},
    {3, "R_OKNO2_AREA", true, 1000000},
    {4, "R_OKNO3_AREA", true, 1000000},
    {5, "R_STENA1_AREA", true, 1000000},
    {6, "R_STENA2_AREA", true, 1000000},
    {7, "R_STENA3_AREA", true, 1000000},
    {8, "R_KROV_AREA", true, 9999999},
    {9, "R_OKNO1_SHIRINA", false, 1000},
    {10, "R_OKNO1_VYSOTA", false, 1000},
    {11, "R_OKNO2_SHIRINA", false, 1000},
    {12, "R_OKNO2_VYSOTA", false, 1000},
    {13, "R_OKNO3_SHIRINA", false, 1000},
    {14, "R_OKNO3_VYSOTA", false, 1000},
    {15, "R_STENA1_SHIRINA", false, 1000},
    {16, "R_STENA1_VYSOTA", false, 1000},
    {17, "R_STENA2_SHIRINA", false, 1000},
    {18, "R_STENA2_VYSOTA", false, 1000},
    {19, "R_STENA3_SHIRINA", false, 1000},
    {20, "R_STENA3_VYSOTA", false, 1000},
};

// The editors that offer a measuring command: the widths and heights, and the roof area.
bool offersLength(int number) { return number >= 9 && number <= 20; }
bool offersArea(int number) { return number == 8; }

// Matched exactly against the name EndCommand reports, so a name in another case or with a prefix
// is not treated as a measurement.
const QString kDist = QStringLiteral("DIST");
const QString kArea = QStringLiteral("AREA");
// Searched for in LASTPROMPT; the number begins right after its trailing space.
const QString kAreaMark = QStringLiteral("Area = ");

// The key LastDoc holds, e.g. path C:\proj and name plan.dwg give C:\proj\plan.dwg; two drawings
// with the same key count as one.
QString documentKey(CadDocument &doc) { return doc.path() + QLatin1Char('\\') + doc.name(); }

}   // namespace

// Linear search of kTargets; 0 and anything outside 1..20 give null, which store treats as nothing
// to store.
const CadTarget *cadTarget(int number)
{
    for (const CadTarget &t : kTargets)
        if (t.number == number)
            return &t;
    return nullptr;
}

// A double 2450 becomes 2.45 and 1234 becomes 1.23. A QString goes through parseNumber with the
// given locale. A null or non-numeric variant leaves ok false, and an infinite or NaN result also
// gives none.
std::optional<double> distanceInMetres(const QVariant &distance, const QLocale &locale)
{
    // the value goes through its text in the system's number format, as the link always read it
    bool ok = false;
    long double d = 0;
    if (distance.typeId() == QMetaType::QString) {
        d = parseNumber(distance.toString(), &ok, locale);
    } else if (distance.canConvert<double>() && !distance.isNull()) {
        d = distance.toDouble(&ok);
    }
    if (!ok || !std::isfinite(double(d)))
        return std::nullopt;
    // The division is done in long double before rounding half to even at two decimals.
    return double(roundHalfEven(d / 1000.0L, 2));
}

std::optional<double> areaInSquareMetres(const QString &lastPrompt, const QLocale &locale)
{
    long double number = 0;
    const qsizetype at = lastPrompt.indexOf(kAreaMark);
    if (at >= 0) {
        QString text = lastPrompt.mid(at + kAreaMark.size());
        // Example: a prompt ending in "Area = 12345678.5000, Perimeter = 0.0000" keeps "12345678"
        // after the cut at the dot, which gives 12.345678 and so 12.35.
        const qsizetype dot = text.indexOf(QLatin1Char('.'));
        if (dot >= 0)
            text.truncate(dot);
        bool ok = false;
        number = parseNumber(text, &ok, locale);
        if (!ok || !std::isfinite(double(number)))
            return std::nullopt;
    }
    return double(roundHalfEven(number / 1000000.0L, 2));
}

// ---- Link ---------------------------------------------------------------------------------------

CadLink::CadLink(std::unique_ptr<CadBackend> backend, Table &rooms, UserPrompt *prompt, QObject *parent)
    : QObject(parent), m_backend(std::move(backend)), m_rooms(rooms), m_prompt(prompt)
{
    // Configured here but started only once a drawing is attached in GetAcadApplication.
    AcadCheckTimer.setInterval(1000);
    connect(&AcadCheckTimer, &QTimer::timeout, this, &CadLink::AcadCheckTimerTimer);
}

// Only the signal connections from the attached document are cut; the document's own detach is not
// called here.
CadLink::~CadLink()
{
    if (AcadDocument1)
        AcadDocument1->disconnect(this);
}

// On failure GetAcadApplication returns null and AcadApp keeps its previous value. This catch
// takes exceptions raised after that method's own try, from setVisible or documentKey.
void CadLink::GetAcadActionExecute()
{
    try {
        if (auto app = GetAcadApplication(true))
            AcadApp = std::move(app);
    } catch (const std::exception &e) {
        qCWarning(lcCadLink) << "connect:" << e.what();
    }
}

std::shared_ptr<CadApplication> CadLink::GetAcadApplication(bool visible)
{
    std::shared_ptr<CadApplication> app;
    std::shared_ptr<CadDocument> doc;
    try {
        // A throw from runningApplication, activeDocument or attach skips the timer start and the
        // connected flag, and leads to the branch below.
        app = m_backend->runningApplication();
        doc = app->activeDocument();
        attach(doc);
        AcadCheckTimer.start();
        bAcadConnected = true;
        emit connectedChanged(true);
    } catch (const std::exception &e) {
        qCWarning(lcCadLink) << "no drawing to connect to:" << e.what();
        emit connectedChanged(false);   // the command's tick goes before the message
        // a bridge of another user is named as such; every other failure means no drawing
        const auto *refusal = dynamic_cast<const CadRefusal *>(&e);
        // Without a prompt object the failure is only logged.
        if (m_prompt)
            m_prompt->notify(refusal ? refusal->userText()
                                     : QStringLiteral("Не удалось найти открытый чертеж AutoCAD\r\n"),
                             QStringLiteral("Ошибка соединения с AutoCAD"), PromptIcon::Error);
        AcadCheckTimer.stop();
        bAcadConnected = false;
        emit connectedChanged(false);
        return nullptr;
    }
    // Visibility and LastDoc are set outside the try, so a throw here reaches GetAcadActionExecute
    // while the link already counts as connected.
    app->setVisible(visible);
    LastDoc = documentKey(*doc);
    return app;
}

void CadLink::attach(const std::shared_ptr<CadDocument> &doc)
{
    // Dropping the previous document first keeps only one document's events connected to the link.
    detach();
    connect(doc.get(), &CadDocument::beginCommand, this, &CadLink::AcadDocument1BeginCommand);
    connect(doc.get(), &CadDocument::endCommand, this, &CadLink::AcadDocument1EndCommand);
    connect(doc.get(), &CadDocument::beginClose, this, &CadLink::AcadDocument1BeginClose);
    connect(doc.get(), &CadDocument::lost, this, &CadLink::connectionLost);
    // Stored before doc->attach(), so a later detach cuts the signals just connected even if that
    // call throws.
    AcadDocument1 = doc;
    doc->attach();
}

void CadLink::detach()
{
    if (!AcadDocument1)
        return;
    // Moving out first leaves AcadDocument1 null before any call on the old document, so a throw
    // from its detach cannot leave it attached; that throw is only logged.
    const std::shared_ptr<CadDocument> old = std::move(AcadDocument1);
    AcadDocument1.reset();
    old->disconnect(this);
    try {
        old->detach();
    } catch (const std::exception &e) {
        qCInfo(lcCadLink) << "detach:" << e.what();
    }
}

// ---- Measuring commands -------------------------------------------------------------------------

void CadLink::setCommandEnabled(bool area, bool on)
{
    // commandsChanged is emitted only on an actual change, so repeated focus events cause no extra
    // signals.
    bool &flag = area ? m_areaEnabled : m_lineEnabled;
    if (flag == on)
        return;
    flag = on;
    emit commandsChanged();
}

void CadLink::editorEntered(int number)
{
    // While not connected, no target is recorded and nothing is enabled.
    if (!bAcadConnected)
        return;
    if (offersLength(number)) {
        // The tag stays after the box loses focus, because editorLeft only disables the command. A
        // measurement therefore goes to the box entered last.
        LineTargetTag = number;
        setCommandEnabled(false, true);
    } else if (offersArea(number)) {
        AreaTargetTag = number;
        setCommandEnabled(true, true);
    }
}

void CadLink::editorLeft(int number)
{
    // Not checked against the connection, so leaving a box disables its command in any state.
    if (offersLength(number))
        setCommandEnabled(false, false);
    else if (offersArea(number))
        setCommandEnabled(true, false);
}

// The trailing carriage return ends the command line as Enter would.
void CadLink::LineActExecute() { sendCommand(QStringLiteral("_dist\r")); }

void CadLink::AreaActExecute() { sendCommand(QStringLiteral("_area\r")); }

void CadLink::sendCommand(const QString &line)
{
    try {
        if (!AcadDocument1)
            throw CadError(QStringLiteral("no drawing is attached"));
        AcadDocument1->sendCommand(line);
        // Set only after a successful send, so after a failed send the next EndCommand reads
        // nothing.
        bAcadCommandSent = true;
    } catch (const std::exception &e) {
        qCWarning(lcCadLink) << "sending" << line.trimmed() << "failed:" << e.what();
    }
}

// ---- Events of the attached drawing -------------------------------------------------------------

void CadLink::AcadDocument1BeginCommand(const QString &)
{
    try {
        // Runs at the start of any command in the attached drawing, not only the measuring ones;
        // failures are only logged.
        if (AcadApp)
            AcadApp->setWindowNotTopmost(AcadApp->windowHandle());
    } catch (const std::exception &e) {
        qCInfo(lcCadLink) << "window order:" << e.what();
    }
}

void CadLink::AcadDocument1EndCommand(const QString &name)
{
    // The local copy keeps the document alive through the handler even if it is detached
    // meanwhile.
    const std::shared_ptr<CadDocument> doc = AcadDocument1;
    // Whichever command ends next clears bAcadCommandSent below. A command other than DIST or AREA
    // that ends first uses up the awaited measurement without storing anything.
    if (bAcadCommandSent && doc) {
        try {
            if (name == kDist) {
                doc->getVariable(QStringLiteral("LASTPROMPT"));
                const QVariant distance = doc->getVariable(QStringLiteral("DISTANCE"));
                const auto metres = distanceInMetres(distance, m_locale);
                if (!metres)
                    throw CadError(QStringLiteral("DISTANCE is not a number"));
                store(LineTargetTag, *metres);
            } else if (name == kArea) {
                const QVariant prompt = doc->getVariable(QStringLiteral("LASTPROMPT"));
                if (prompt.typeId() != QMetaType::QString)
                    throw CadError(QStringLiteral("LASTPROMPT is not a text"));
                const auto squareMetres = areaInSquareMetres(prompt.toString(), m_locale);
                if (!squareMetres)
                    throw CadError(QStringLiteral("the area of the last prompt is not a number"));
                store(AreaTargetTag, *squareMetres);
            }
        } catch (const std::exception &e) {
            qCWarning(lcCadLink) << "measurement" << name << "not stored:" << e.what();
        }
    }
    // The main window is lowered after every command end, whether or not a measurement was
    // awaited.
    if (lowerMainWindow)
        lowerMainWindow();
    bAcadCommandSent = false;
}

void CadLink::store(int number, double value)
{
    const CadTarget *target = cadTarget(number);
    if (!target)
        return;   // no field for this number: nothing to store
    const QString field = QString::fromLatin1(target->field);
    // Written as a negated range test so NaN is rejected too; e.g. a width of 1200 exceeds the
    // 1000 of R_OKNO1_SHIRINA.
    if (!(value >= 0 && value <= target->maximum))
        throw CadError(QStringLiteral("%1 is outside what the %2 box takes").arg(value).arg(field));
    // only a room takes a measurement; a floor row is never written
    if (!m_rooms.hasCurrent() || m_rooms.value(QStringLiteral("R_PARENT")).toInt() == 0)
        throw CadError(QStringLiteral("no room is current"));
    // Records whether the link opened the edit. On failure this decides between cancelling the
    // whole edit and restoring only this field.
    const bool began = !m_rooms.isEditing();
    const QVariant before = m_rooms.value(field);
    try {
        if (began)
            m_rooms.edit();
        m_rooms.setValue(field, value);
        if (m_rooms.isEditing())
            m_rooms.post();
    } catch (...) {
        // a failed measurement leaves the row as it was, the user's own pending edits included
        try {
            if (m_rooms.isEditing()) {
                if (began)
                    m_rooms.cancel();
                else
                    m_rooms.setValue(field, before);
            }
        } catch (...) {
            // the first failure is the one reported (below); the row is left as the table keeps it
        }
        // Rethrows the original failure, which EndCommand logs.
        throw;
    }
    // Emitted only after a successful post.
    emit measured(field, value);
}

void CadLink::AcadDocument1BeginClose()
{
    // The attached document and the timer are left as they are; only the flag and the signal
    // change.
    bAcadConnected = false;
    emit connectedChanged(false);
}

void CadLink::connectionLost()
{
    // the bridge is gone: as when the drawing closes, and no command is awaited any more
    qCWarning(lcCadLink) << "the connection to the drawing was lost";
    bAcadCommandSent = false;
    AcadDocument1BeginClose();
}

// ---- Following the active drawing ---------------------------------------------------------------

void CadLink::AcadCheckTimerTimer()
{
    // Without an attached document each tick returns at once.
    const std::shared_ptr<CadDocument> doc = AcadDocument1;
    if (!doc)
        return;
    try {
        const std::shared_ptr<CadDocument> active = doc->application()->activeDocument();
        // Compared by path and name, so reopening the same file under the same path is not treated
        // as a change.
        if (documentKey(*active) == LastDoc)
            return;
        // The detach happens before the new document is fetched. If runningApplication or
        // activeDocument then throws, the link has no document, and later ticks return at once
        // until the user connects again.
        detach();
        const std::shared_ptr<CadDocument> next = m_backend->runningApplication()->activeDocument();
        attach(next);
        LastDoc = documentKey(*next);
    } catch (const std::exception &e) {
        qCDebug(lcCadLink) << "following the active drawing:" << e.what();
    }
}

}   // namespace kelvara
