/*
 * Plays the CAD side of the bridge protocol on a local socket. It keeps the open drawings with
 * their DISTANCE and LASTPROMPT variables, one active drawing, and, for each connected client, the
 * drawings it attached. Incoming bytes are buffered per client and split into lines, and each
 * request goes through answer, which gives either a result or an error code; onRequest then sends
 * the reply line. A sendCommand request is answered first and only then begins its command: DIST
 * and AREA end from distQueue or areaQueue or wait for the console commands that execute handles.
 * m_pending and m_pendingDoc track the single command in progress, and events reach only clients
 * attached to that drawing.
 */
#include "cad/sim/CadSimulator.h"

#include "cad/BridgeBackend.h"
#include "cad/BridgeProtocol.h"
#include "platform/EchoText.h"

#include <QFile>
#include <QJsonValue>
#include <QLocalSocket>
#include <QLocale>

#include <algorithm>
#include <functional>

#ifdef Q_OS_UNIX
#include <sys/stat.h>
#endif

namespace kelvara {

namespace {

// Returned as hwnd to getWindowHandle; setWindowNotTopmost accepts any value.
constexpr qint64 kWindowHandle = 4242;

// Example: "_dist\r" trims to "_dist", loses its underscore and gives "DIST"; ".area x" gives
// "AREA".
QString commandName(const QString &line)
{
    QString s = line.trimmed();
    while (s.startsWith(QLatin1Char('_')) || s.startsWith(QLatin1Char('.')))
        s.remove(0, 1);
    return s.section(QLatin1Char(' '), 0, 0).toUpper();
}

// A number when the text is one (C locale), else the text itself.
QVariant numberOrText(const QString &text)
{
    bool ok = false;
    const double d = QLocale::c().toDouble(text.trimmed(), &ok);
    return ok ? QVariant(d) : QVariant(text);
}

// Doubles become JSON numbers and every other variant becomes its text, so getVariable returns
// either a number or a string.
QJsonValue jsonOf(const QVariant &v)
{
    if (v.typeId() == QMetaType::Double)
        return v.toDouble();
    return v.toString();
}

}   // namespace

CadSimulator::CadSimulator(QObject *parent) : QObject(parent)
{
    connect(&m_server, &QLocalServer::newConnection, this, &CadSimulator::onConnection);
}

bool CadSimulator::listen(const QString &name, QString *error)
{
    // a bare name goes into the user's private runtime folder, as the program looks for it
    QString why;
    // An empty path means bridgeSocketPath refused the name, and its reason is passed on.
    const QString path = bridgeSocketPath(name, &why);
    if (path.isEmpty()) {
        if (error)
            *error = why;
        return false;
    }
    QLocalServer::removeServer(path);   // a socket file left by a simulator that was killed
    // UserAccessOption restricts the socket to the current user where the platform supports it.
    m_server.setSocketOptions(QLocalServer::UserAccessOption);
    if (!m_server.listen(path)) {
        if (error)
            *error = m_server.errorString();
        return false;
    }
#ifdef Q_OS_UNIX
    // only this user may connect (the folder is private too)
    ::chmod(QFile::encodeName(m_server.fullServerName()).constData(), 0600);
#endif
    return true;
}

QString CadSimulator::serverName() const { return m_server.fullServerName(); }

// ---- Drawings -----------------------------------------------------------------------------------

CadSimulator::Drawing *CadSimulator::drawing(qint64 id)
{
    // Looks up by id, which stays fixed while positions in m_drawings shift on close.
    for (Drawing &d : m_drawings)
        if (d.id == id)
            return &d;
    return nullptr;
}

CadSimulator::Drawing *CadSimulator::active() { return drawing(m_active); }

CadSimulator::Drawing *CadSimulator::findDrawing(const QString &key)
{
    // An empty key means the active drawing; close relies on this for its default.
    if (key.isEmpty())
        return active();
    bool number = false;
    const int n = key.toInt(&number);
    // A number is a 1-based position in list order, not an id. After the first of three drawings
    // is closed, 1 names the former second one.
    if (number)
        return n >= 1 && n <= m_drawings.size() ? &m_drawings[n - 1] : nullptr;
    // Otherwise the first drawing whose name matches, ignoring case; the path is not compared.
    for (Drawing &d : m_drawings)
        if (d.name.compare(key, Qt::CaseInsensitive) == 0)
            return &d;
    return nullptr;
}

qint64 CadSimulator::openDrawing(const QString &fullPath)
{
    // The cut is at the last backslash or slash: C:\proj\plan.dwg gives path C:\proj and name
    // plan.dwg. Without either, the path is empty and cut + 1 is 0, so the name is the whole text.
    const qsizetype cut = std::max(fullPath.lastIndexOf(QLatin1Char('\\')), fullPath.lastIndexOf(QLatin1Char('/')));
    Drawing d{m_nextId++, cut < 0 ? QString() : fullPath.left(cut), fullPath.mid(cut + 1), {}};
    // Both variables exist from the start, so getVariable finds them before any measurement.
    d.variables.insert(QStringLiteral("DISTANCE"), 0.0);
    d.variables.insert(QStringLiteral("LASTPROMPT"), QStringLiteral("Command:"));
    m_drawings.append(d);
    // A new drawing always becomes the active one.
    m_active = d.id;
    return d.id;
}

QString CadSimulator::list() const
{
    if (m_drawings.isEmpty())
        return QStringLiteral("no drawing is open");
    QStringList lines;
    for (int i = 0; i < m_drawings.size(); ++i) {
        const Drawing &d = m_drawings[i];
        // Each line is the active mark, the position, then path\name, e.g. "*2 C:\proj\plan.dwg".
        lines << QStringLiteral("%1%2 %3\\%4")
                     .arg(d.id == m_active ? QStringLiteral("*") : QStringLiteral(" "))
                     .arg(i + 1)
                     .arg(d.path, d.name);
    }
    return lines.join(QLatin1Char('\n'));
}

// ---- Commands in the drawing --------------------------------------------------------------------

void CadSimulator::send(QLocalSocket *client, const QByteArray &line)
{
    if (trace)
        emit note(QStringLiteral("< ") + QString::fromUtf8(line).trimmed());
    // a client that sends requests and never reads the replies is not given the memory for them
    if (client->bytesToWrite() + line.size() > kMaxUnsentBridgeBytes) {
        emit note(QStringLiteral("client dropped: more than %1 bytes of replies unread").arg(kMaxUnsentBridgeBytes));
        client->abort();
        return;
    }
    client->write(line);
}

void CadSimulator::sendEvent(qint64 doc, const QString &event, const QString &command)
{
    // Only clients that attached this drawing receive the event.
    const QByteArray line = bridgeEventLine(event, doc, command);
    for (auto it = m_clients.constBegin(); it != m_clients.constEnd(); ++it)
        if (it.value().contains(doc))
            send(it.key(), line);
}

void CadSimulator::beginCommand(const QString &name)
{
    // No event when no drawing is open, and m_pending stays unchanged.
    if (!active())
        return;
    // Only one command is tracked; a new begin replaces any earlier pending one.
    m_pending = name;
    m_pendingDoc = m_active;
    sendEvent(m_pendingDoc, QStringLiteral("BeginCommand"), name);
}

void CadSimulator::endCommand(const QString &name)
{
    // An end without a matching begin, or whose drawing has closed, first begins the command on
    // the active drawing. Clients thus see BeginCommand before EndCommand.
    if (m_pending != name || !drawing(m_pendingDoc))
        beginCommand(name);
    // Still no drawing means nothing is open, and the end is dropped.
    if (!drawing(m_pendingDoc))
        return;
    const qint64 doc = m_pendingDoc;
    // The pending state is cleared before the event goes out.
    m_pending.clear();
    m_pendingDoc = 0;
    sendEvent(doc, QStringLiteral("EndCommand"), name);
    emit note(QStringLiteral("%1 ended").arg(name));
}

void CadSimulator::endDist(const QString &value)
{
    // A DIST still pending on an open drawing gets the value there; otherwise the active drawing
    // takes it and stays active.
    const qint64 doc = m_pending == QLatin1String("DIST") && drawing(m_pendingDoc) ? m_pendingDoc : m_active;
    if (Drawing *d = drawing(doc)) {
        d->variables.insert(QStringLiteral("DISTANCE"), numberOrText(value));
        d->variables.insert(
            QStringLiteral("LASTPROMPT"),
            QStringLiteral("Distance = %1,  Angle in XY Plane = 0,  Angle from XY Plane = 0").arg(value));
        m_active = doc;
    }
    endCommand(QStringLiteral("DIST"));
}

// Only LASTPROMPT changes, and DISTANCE keeps its earlier value. With area 12345678.5000 the
// prompt reads "Area = 12345678.5000, Perimeter = 0.0000".
void CadSimulator::endArea(const QString &areaText)
{
    const qint64 doc = m_pending == QLatin1String("AREA") && drawing(m_pendingDoc) ? m_pendingDoc : m_active;
    if (Drawing *d = drawing(doc)) {
        d->variables.insert(QStringLiteral("LASTPROMPT"),
                            QStringLiteral("Area = %1, Perimeter = 0.0000").arg(areaText));
        m_active = doc;
    }
    endCommand(QStringLiteral("AREA"));
}

QString CadSimulator::help()
{
    return QStringLiteral("open PATH          open a drawing (e.g. C:\\proj\\plan.dwg) and make it active\n"
                          "activate N|NAME    make drawing N (see list) or NAME the active one\n"
                          "close [N|NAME]     close a drawing (the active one by default)\n"
                          "dist VALUE         end DIST: DISTANCE = VALUE (drawing units)\n"
                          "area TEXT          end AREA: last prompt \"Area = TEXT, Perimeter = 0.0000\"\n"
                          "prompt TEXT        set the last prompt of the active drawing to TEXT\n"
                          "run NAME           run (begin and end) any other command, e.g. run LINE\n"
                          "raw TEXT           send TEXT as one line to every client (to try bad input)\n"
                          "drop               disconnect every client\n"
                          "list               the open drawings (* marks the active one)\n"
                          "wait MS            pause before the next command (in scripts)\n"
                          "help, quit");
}

QString CadSimulator::execute(const QString &input)
{
    const QString line = input.trimmed();
    // The verb is matched regardless of case; rest is everything after the first space, trimmed.
    const QString verb = line.section(QLatin1Char(' '), 0, 0).toLower();
    const QString rest = line.section(QLatin1Char(' '), 1).trimmed();
    // Blank lines and lines starting with # give an empty reply, so scripts can hold comments.
    if (verb.isEmpty() || verb.startsWith(QLatin1Char('#')))
        return QString();
    if (verb == QLatin1String("open")) {
        if (rest.isEmpty())
            return QStringLiteral("error: open needs a path");
        openDrawing(rest);
        // The last line of list is the drawing just appended.
        return QStringLiteral("ok: ") + list().section(QLatin1Char('\n'), -1);
    }
    if (verb == QLatin1String("activate")) {
        Drawing *d = findDrawing(rest);
        // An empty name is refused here, although findDrawing would return the active drawing for
        // it.
        if (!d || rest.isEmpty())
            return QStringLiteral("error: no drawing ") + rest;
        m_active = d->id;
        return QStringLiteral("ok: active ") + d->name;
    }
    if (verb == QLatin1String("close")) {
        Drawing *d = findDrawing(rest);
        if (!d)
            return QStringLiteral("error: no drawing ") + rest;
        const qint64 id = d->id;
        const QString name = d->name;
        // BeginClose goes out before the id leaves the clients' drawings; after that, no client
        // would receive it.
        sendEvent(id, QStringLiteral("BeginClose"));
        for (auto it = m_clients.begin(); it != m_clients.end(); ++it)
            it.value().remove(id);
        m_drawings.removeIf([id](const Drawing &x) { return x.id == id; });
        if (m_pendingDoc == id) {
            m_pending.clear();
            m_pendingDoc = 0;
        }
        // The active drawing falls to the last one in the list, or to 0 when none is left.
        if (m_active == id)
            m_active = m_drawings.isEmpty() ? 0 : m_drawings.constLast().id;
        return QStringLiteral("ok: closed ") + name;
    }
    if (verb == QLatin1String("dist")) {
        // dist requires text, while area accepts an empty text.
        if (rest.isEmpty() || !active())
            return QStringLiteral("error: dist needs a value and an open drawing");
        endDist(rest);
        return QStringLiteral("ok");
    }
    if (verb == QLatin1String("area")) {
        if (!active())
            return QStringLiteral("error: no drawing is open");
        endArea(rest);
        return QStringLiteral("ok");
    }
    if (verb == QLatin1String("prompt")) {
        // While a command is pending, the prompt goes to its drawing; otherwise it goes to the
        // active one.
        Drawing *d = m_pending.isEmpty() ? active() : drawing(m_pendingDoc);
        if (!d)
            return QStringLiteral("error: no drawing is open");
        d->variables.insert(QStringLiteral("LASTPROMPT"), rest);
        return QStringLiteral("ok");
    }
    if (verb == QLatin1String("run")) {
        if (rest.isEmpty() || !active())
            return QStringLiteral("error: run needs a command name and an open drawing");
        // Begins and ends at once, so clients receive both events and no variable changes.
        endCommand(commandName(rest));
        return QStringLiteral("ok");
    }
    if (verb == QLatin1String("raw")) {
        const QByteArray bytes = rest.toUtf8() + '\n';
        // Goes to every client, attached or not, without any protocol framing beyond the newline.
        for (QLocalSocket *c : m_clients.keys())
            send(c, bytes);
        return QStringLiteral("ok");
    }
    if (verb == QLatin1String("drop")) {
        // The disconnected handler then removes each client from both maps.
        for (QLocalSocket *c : m_clients.keys())
            c->disconnectFromServer();
        return QStringLiteral("ok");
    }
    if (verb == QLatin1String("list"))
        return list();
    if (verb == QLatin1String("help"))
        return help();
    // Only emits quitRequested and replies ok.
    if (verb == QLatin1String("quit") || verb == QLatin1String("exit")) {
        emit quitRequested();
        return QStringLiteral("ok");
    }
    return QStringLiteral("error: unknown command %1 (try help)").arg(verb);
}

// ---- Clients ------------------------------------------------------------------------------------

void CadSimulator::onConnection()
{
    // Takes every pending connection; each client starts attached to no drawing.
    while (QLocalSocket *c = m_server.nextPendingConnection()) {
        m_clients.insert(c, {});
        emit note(QStringLiteral("client connected"));
        // Removing the entry from both maps stops events and buffering for the client. deleteLater
        // defers the deletion until control returns to the event loop.
        connect(c, &QLocalSocket::disconnected, this, [this, c] {
            m_clients.remove(c);
            m_buffers.remove(c);
            c->deleteLater();
            emit note(QStringLiteral("client disconnected"));
        });
        connect(c, &QLocalSocket::readyRead, this, [this, c] {
            QByteArray &buf = m_buffers[c];
            // Reads only enough to fill the buffer to kMaxBridgeLine + 1 bytes. With 10 bytes
            // buffered, up to kMaxBridgeLine - 9 are read; with a full buffer, one byte, just
            // enough to detect an overlong line.
            buf += c->read(kMaxBridgeLine + 1 - std::min(buf.size(), kMaxBridgeLine));
            // a line longer than the protocol allows is a peer gone wrong: it is not kept in memory
            if (buf.size() > kMaxBridgeLine && buf.indexOf('\n') < 0) {
                emit note(QStringLiteral("client dropped: a line longer than %1 bytes").arg(kMaxBridgeLine));
                c->abort();
                return;
            }
            // Data left in the socket would raise no new readyRead, so the handler is queued
            // again.
            if (c->bytesAvailable() > 0)
                QMetaObject::invokeMethod(c, &QLocalSocket::readyRead, Qt::QueuedConnection);   // the rest later
            // Each complete line is cut off with its newline, and a partial line waits in the
            // buffer.
            for (qsizetype nl; (nl = buf.indexOf('\n')) >= 0;) {
                const QByteArray line = buf.left(nl);
                buf.remove(0, nl + 1);
                if (trace)
                    emit note(QStringLiteral("> ") + escapeControlCharacters(QString::fromUtf8(line).trimmed()));
                const BridgeMessage m = parseBridgeLine(line);
                if (m.kind == BridgeMessage::Kind::Request)
                    onRequest(c, m);
                else
                    emit note(QStringLiteral("line ignored: ") +
                              (m.problem.isEmpty() ? QStringLiteral("not a request") : m.problem));
                // A request can end with the client removed, which also removes buf from
                // m_buffers, so the loop stops before touching buf again.
                if (!m_clients.contains(c))
                    return;
            }
        });
    }
}

void CadSimulator::onRequest(QLocalSocket *client, const BridgeMessage &m)
{
    QString code, message;
    // A non-empty code marks failure, and the result is then ignored.
    const QVariant result = answer(client, m, &code, &message);
    if (!code.isEmpty()) {
        send(client, bridgeErrorLine(m.id, code, message));
        return;
    }
    send(client, bridgeReplyLine(m.id, result.toJsonObject()));
    // what a command line does happens after its reply
    if (m.method == QLatin1String("sendCommand")) {
        const QString name = commandName(m.params.value(QLatin1String("command")).toString());
        // The request's doc becomes active; answer has already checked that it names an open
        // drawing.
        m_active = bridgeId(m.params.value(QLatin1String("doc")));
        beginCommand(name);
        if (name == QLatin1String("DIST")) {
            // A queued value ends the command at once; otherwise it stays pending until the
            // console gives a value.
            if (!distQueue.isEmpty())
                endDist(distQueue.takeFirst());
            else
                emit note(QStringLiteral("DIST began: type  dist <length>"));
        } else if (name == QLatin1String("AREA")) {
            if (!areaQueue.isEmpty())
                endArea(areaQueue.takeFirst());
            else
                emit note(QStringLiteral("AREA began: type  area <area>"));
        } else {
            // Any other command begins and ends at once.
            endCommand(name);
        }
    }
}

QVariant CadSimulator::answer(QLocalSocket *client, const BridgeMessage &m, QString *code, QString *message)
{
    // Sets the error code and text and returns an empty result, which onRequest then does not
    // send.
    auto fail = [&](const char *c, const QString &text) {
        *code = QString::fromLatin1(c);
        *message = text;
        return QVariant();
    };
    auto object = [](const QJsonObject &o) { return QVariant(o); };
    const QString &method = m.method;
    // These five methods need no drawing: hello, getActiveDocument, setVisible, getWindowHandle
    // and setWindowNotTopmost.
    if (method == QLatin1String("hello"))
        return object({{QStringLiteral("protocol"), kBridgeProtocolVersion},
                       {QStringLiteral("bridge"), QStringLiteral("kelvara-cad-sim")}});
    if (method == QLatin1String("getActiveDocument")) {
        if (!active())
            return fail("no-document", QStringLiteral("No drawing is open"));
        // Ids travel as JSON numbers, so they are converted to double.
        return object({{QStringLiteral("doc"), double(m_active)}});
    }
    if (method == QLatin1String("setVisible")) {
        m_visible = m.params.value(QLatin1String("visible")).toBool();
        return object({});
    }
    if (method == QLatin1String("getWindowHandle"))
        return object({{QStringLiteral("hwnd"), double(kWindowHandle)}});
    if (method == QLatin1String("setWindowNotTopmost"))
        return object({});

    // the rest names a drawing
    Drawing *d = drawing(bridgeId(m.params.value(QLatin1String("doc"))));
    // Unknown methods are reported before the drawing is checked, so they fail with unknown-method
    // even without a valid doc.
    if (method != QLatin1String("getDocument") && method != QLatin1String("sendCommand") &&
        method != QLatin1String("getVariable") && method != QLatin1String("attach") &&
        method != QLatin1String("detach"))
        return fail("unknown-method", QStringLiteral("Unknown method ") + method);
    if (!d)
        return fail("no-such-document", QStringLiteral("The drawing is not open"));
    if (method == QLatin1String("getDocument"))
        return object({{QStringLiteral("path"), d->path}, {QStringLiteral("name"), d->name}});
    if (method == QLatin1String("sendCommand")) {
        if (!m.params.value(QLatin1String("command")).isString())
            return fail("bad-params", QStringLiteral("command is not a text"));
        return object({});
    }
    if (method == QLatin1String("getVariable")) {
        // Names are upper-cased, so lastprompt and LASTPROMPT are the same; only DISTANCE and
        // LASTPROMPT are ever set.
        const QString name = m.params.value(QLatin1String("name")).toString().toUpper();
        if (!d->variables.contains(name))
            return fail("unknown-variable", QStringLiteral("Unknown system variable ") + name);
        return object({{QStringLiteral("value"), jsonOf(d->variables.value(name))}});
    }
    // attach adds the drawing to this client's entry, which decides whether sendEvent reaches it,
    // and detach removes it.
    if (method == QLatin1String("attach"))
        m_clients[client].insert(d->id);
    else
        m_clients[client].remove(d->id);
    return object({});
}

}   // namespace kelvara
