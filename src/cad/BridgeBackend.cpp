/*
 * Connects the program to a bridge server over a local socket and wraps that connection as the CAD
 * application and document interfaces. On Unix a bare server name is placed in a folder that must
 * belong to the current user and be closed to others, and after connecting the peer's user id is
 * checked before "hello" confirms the protocol version. BridgeConnection cuts incoming bytes into
 * lines, keeps replies by id for the blocking call() loop, and queues events plus one lost marker
 * that dispatch() emits later from the event loop. BridgeApplication and BridgeDocument share one
 * connection through shared_ptr and turn each interface method into one call(); BridgeBackend
 * keeps that connection and replaces it only with one that opened successfully.
 */
#include "cad/BridgeBackend.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QJsonValue>
#include <QLocalSocket>
#include <QTimer>

#ifdef Q_OS_UNIX
#include <cerrno>
#include <cstring>
#include <pwd.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>
#endif

namespace kelvara {

// Debug messages of this category are off unless logging rules enable them; the warnings below are
// shown.
Q_LOGGING_CATEGORY(lcCadBridge, "kelvara.cad.bridge", QtInfoMsg)

QString defaultBridgeServerName()
{
    // A variable that is set but empty counts as unset, so the default name is used.
    const QString name = qEnvironmentVariable("KELVARA_CAD_BRIDGE");
    return name.isEmpty() ? QStringLiteral("kelvara-cad-bridge") : name;
}

#ifdef Q_OS_UNIX

namespace {

// A folder of this user that nobody else may enter (not a link); the reason when it is not.
QString privateFolderProblem(const QByteArray &path)
{
    // lstat rather than stat, so a symbolic link is reported as "not a folder" instead of being
    // followed to its target.
    struct stat st {};
    if (::lstat(path.constData(), &st) != 0)
        return QString::fromLocal8Bit(std::strerror(errno));
    if (!S_ISDIR(st.st_mode))
        return QStringLiteral("not a folder");
    // The effective user id is the one used in the folder name and in the peer check of open().
    if (st.st_uid != ::geteuid())
        return QStringLiteral("owned by user %1").arg(st.st_uid);
    // 077 masks the group and other permission bits: 0700 & 077 is 0 and passes, while 0755 & 077
    // is 055, so the reason reads "mode 755" (octal, padded to three digits).
    if (st.st_mode & 077)
        return QStringLiteral("open to other users (mode %1)").arg(st.st_mode & 0777, 3, 8, QLatin1Char('0'));
    return {};
}

}   // namespace

QString bridgeSocketFolder(QString *error)
{
    // The runtime folder is used only when set, absolute and passing the same private check;
    // otherwise the temporary folder is used.
    const QByteArray runtime = qgetenv("XDG_RUNTIME_DIR");
    if (!runtime.isEmpty() && runtime.startsWith('/') && privateFolderProblem(runtime).isEmpty())
        return QFile::decodeName(runtime);
    // With user id 1000 this is "<temp>/kelvara-runtime-1000".
    const QString own = QDir::tempPath() + QStringLiteral("/kelvara-runtime-") + QString::number(::geteuid());
    const QByteArray path = QFile::encodeName(own);
    // EEXIST is tolerated so that a folder from an earlier run is reused; whoever made it, the
    // check below decides whether it may be used.
    if (::mkdir(path.constData(), 0700) != 0 && errno != EEXIST) {
        if (error)
            *error = QStringLiteral("cannot make %1: %2").arg(own, QString::fromLocal8Bit(std::strerror(errno)));
        return {};
    }
    const QString problem = privateFolderProblem(path);
    if (problem.isEmpty())
        return own;
    // The name is taken (another user made it first, or it is open to others): a folder of a random
    // name that nobody else can have made, the first of the user's own private ones when there are.
    const QString prefix = QStringLiteral("kelvara-runtime-") + QString::number(::geteuid()) + QLatin1Char('-');
    // The six "?" match exactly the six characters mkdtemp puts in place of "XXXXXX"; sorting by
    // name lets every process running this search settle on the same folder.
    const QStringList taken =
        QDir(QDir::tempPath())
            .entryList({prefix + QStringLiteral("??????")}, QDir::Dirs | QDir::Hidden | QDir::System, QDir::Name);
    for (const QString &name : taken) {
        const QString candidate = QDir::tempPath() + QLatin1Char('/') + name;
        // Each candidate is checked again, so a folder of that shape made by another user or
        // opened to others is skipped.
        if (privateFolderProblem(QFile::encodeName(candidate)).isEmpty())
            return candidate;
    }
    // mkdtemp fills in the "XXXXXX" in place and makes the folder with mode 0700, so `pattern`
    // then holds the new path.
    QByteArray pattern = QFile::encodeName(QDir::tempPath() + QLatin1Char('/') + prefix + QStringLiteral("XXXXXX"));
    if (!::mkdtemp(pattern.data())) {
        if (error)
            *error = QStringLiteral("%1 is not a private folder (%2) and no other could be made: %3")
                         .arg(own, problem, QString::fromLocal8Bit(std::strerror(errno)));
        return {};
    }
    return QFile::decodeName(pattern);
}

QString bridgeSocketPath(const QString &name, QString *error)
{
    // A name with a slash is taken as a full socket path and used as it stands, without the folder
    // check.
    if (name.contains(QLatin1Char('/')))
        return name;
    const QString folder = bridgeSocketFolder(error);
    // On failure bridgeSocketFolder has already put the reason in `error`.
    return folder.isEmpty() ? QString() : folder + QLatin1Char('/') + name;
}

qint64 bridgePeerUserId(qintptr socketDescriptor)
{
#if defined(SO_PEERCRED)
    struct ucred cred {};
    socklen_t size = sizeof cred;
    // SO_PEERCRED gives the credentials of the process at the other end; a call that fails or
    // fills fewer bytes than the structure means the user is unknown.
    if (::getsockopt(int(socketDescriptor), SOL_SOCKET, SO_PEERCRED, &cred, &size) != 0 || size != sizeof cred)
        return -1;
    return qint64(cred.uid);
#else
    uid_t uid = 0;
    gid_t gid = 0;
    if (::getpeereid(int(socketDescriptor), &uid, &gid) != 0)
        return -1;
    return qint64(uid);
#endif
}

namespace {

QString userName(qint64 uid)
{
    // When the id has no password entry, the number itself is shown.
    if (const passwd *pw = ::getpwuid(uid_t(uid)))
        return QString::fromLocal8Bit(pw->pw_name);
    return QString::number(uid);
}

}   // namespace

#else

// Elsewhere the name goes unchanged to QLocalSocket and the peer is unknown; the peer check in
// open() is compiled only on Unix, so the -1 refuses nothing there.
QString bridgeSocketFolder(QString *) { return {}; }
QString bridgeSocketPath(const QString &name, QString *) { return name; }
qint64 bridgePeerUserId(qintptr) { return -1; }

#endif

namespace {
// A bridge flooding events does not eat the memory while the window is busy.
constexpr qsizetype kMaxQueuedEvents = 10000;
}   // namespace

// ---- Connection ---------------------------------------------------------------------------------

BridgeConnection::BridgeConnection(int timeoutMs, QObject *parent)
    : QObject(parent), m_socket(new QLocalSocket(this)), m_timeoutMs(timeoutMs)
{
    // readyRead parses bytes arriving between calls, so events come through while no call is
    // waiting.
    connect(m_socket, &QLocalSocket::readyRead, this, &BridgeConnection::readAvailable);
    // The loss is queued as a default (Invalid) message behind the waiting events, so lost() is
    // emitted after every event that came before the break; m_lostQueued keeps it to one marker
    // per connection.
    connect(m_socket, &QLocalSocket::disconnected, this, [this] {
        if (m_lostQueued)
            return;
        m_lostQueued = true;
        m_events.append(BridgeMessage{});
        scheduleDispatch();
    });
}

BridgeConnection::~BridgeConnection()
{
    // Cutting the socket's signals first keeps abort() from queuing a lost marker into an object
    // being destroyed.
    m_socket->disconnect(this);
    m_socket->abort();
}

void BridgeConnection::open(const QString &serverName)
{
    QString why;
    const QString path = bridgeSocketPath(serverName, &why);
    // A missing socket folder becomes a CadError carrying the reason.
    if (path.isEmpty())
        throw CadError(QStringLiteral("no folder for the bridge socket: %1").arg(why));
    m_socket->connectToServer(path);
    if (!m_socket->waitForConnected(m_timeoutMs))
        throw CadError(QStringLiteral("no bridge at %1: %2").arg(path, m_socket->errorString()));
#ifdef Q_OS_UNIX
    // only a bridge of this user may tell the program lengths and areas
    const qint64 peer = bridgePeerUserId(m_socket->socketDescriptor());
    // An unknown peer (-1) never equals the user id, so it is refused too; the socket is closed
    // before the refusal is thrown.
    if (peer != qint64(::geteuid())) {
        close();
        const QString who = peer < 0 ? QStringLiteral("неизвестного пользователя") : userName(peer);
        throw CadRefusal(QStringLiteral("the bridge at %1 is served by user %2").arg(path).arg(peer),
                         QStringLiteral("Связь с AutoCAD отклонена: сокет \"%1\" обслуживает программа другого "
                                        "пользователя (%2). Чертеж может быть подменен.\r\n")
                             .arg(QDir::toNativeSeparators(path), who));
    }
#endif
    // "hello" goes through call(), so it has the same timeout and errors; an answer without a
    // numeric "protocol" counts as a mismatch.
    const QJsonObject hello = call(QStringLiteral("hello"), {{QStringLiteral("protocol"), kBridgeProtocolVersion},
                                                             {QStringLiteral("client"), QStringLiteral("Kelvara")}});
    const QJsonValue version = hello.value(QLatin1String("protocol"));
    if (!version.isDouble() || version.toDouble() != kBridgeProtocolVersion) {
        close();
        throw CadError(QStringLiteral("the bridge speaks protocol %1, not %2")
                           .arg(version.toVariant().toString())
                           .arg(kBridgeProtocolVersion));
    }
}

bool BridgeConnection::isOpen() const { return m_socket->state() == QLocalSocket::ConnectedState; }

void BridgeConnection::close() { m_socket->abort(); }

QJsonObject BridgeConnection::call(const QString &method, const QJsonObject &params)
{
    if (!isOpen())
        throw CadError(QStringLiteral("the bridge is not connected"));
    // Ids start at 1 and only grow, so takeLine rejects a reply whose id is not below m_nextId as
    // answering nothing sent.
    const qint64 id = m_nextId++;
    const QByteArray request = bridgeRequestLine(id, method, params);
    // a bridge that takes nothing of what it is sent is not given the memory for more
    if (m_socket->bytesToWrite() + request.size() > kMaxUnsentBridgeBytes)
        throw CadError(
            QStringLiteral("the bridge does not read its requests (%1 bytes unsent)").arg(m_socket->bytesToWrite()));
    m_socket->write(request);
    m_socket->flush();
    // One deadline for the whole call: each wait gets only the time remaining, so events arriving
    // meanwhile do not extend it.
    const QDeadlineTimer deadline(m_timeoutMs);
    for (;;) {
        // Reading first each round finds lines already received, which waitForReadyRead would not
        // report again; other replies and events stay queued.
        readAvailable();
        const auto it = m_replies.constFind(id);
        if (it != m_replies.constEnd()) {
            const BridgeMessage reply = *it;
            m_replies.erase(it);
            if (reply.kind == BridgeMessage::Kind::Error)
                throw CadError(QStringLiteral("%1: %2 (%3)").arg(method, reply.errorMessage, reply.errorCode));
            return reply.result;
        }
        if (!isOpen())
            throw CadError(QStringLiteral("the bridge closed the connection during %1").arg(method));
        // If the wait ended because the socket just closed, the loop goes round once more: the
        // last lines are read, then the reply is found or the closed-connection error is thrown.
        if (deadline.hasExpired() || !m_socket->waitForReadyRead(int(deadline.remainingTime()))) {
            if (!isOpen())
                continue;   // the rest was read above or the loss is reported next round
            qCWarning(lcCadBridge) << "no answer to" << method << "within" << m_timeoutMs << "ms; dropping the bridge";
            // The aborted socket makes isOpen() false, so later calls fail at once and
            // runningApplication opens a new connection.
            m_socket->abort();
            throw CadError(QStringLiteral("the bridge did not answer %1").arg(method));
        }
    }
}

void BridgeConnection::readAvailable()
{
    if (m_socket->bytesAvailable() > 0)
        m_buffer += m_socket->readAll();
    for (;;) {
        const qsizetype nl = m_buffer.indexOf('\n');
        // An incomplete line waits in the buffer for more bytes unless it already exceeds
        // kMaxBridgeLine; then it is thrown away and m_skipping drops the rest of it up to its
        // newline, warning once per such line.
        if (nl < 0) {
            if (m_buffer.size() > kMaxBridgeLine) {
                if (!m_skipping)
                    qCWarning(lcCadBridge) << "line longer than" << kMaxBridgeLine << "bytes ignored";
                m_skipping = true;
                m_buffer.clear();
            }
            return;
        }
        const QByteArray line = m_buffer.left(nl);
        m_buffer.remove(0, nl + 1);
        // The text up to this newline is the tail of the discarded line, not a message.
        if (m_skipping) {
            m_skipping = false;   // the end of the over-long line
            continue;
        }
        takeLine(line);
    }
}

void BridgeConnection::takeLine(QByteArrayView line)
{
    BridgeMessage m = parseBridgeLine(line);
    switch (m.kind) {
    case BridgeMessage::Kind::Reply:
    case BridgeMessage::Kind::Error:
        // After three calls m_nextId is 4, so a reply with id 4 or more, or one whose id already
        // waits in m_replies, is logged and dropped.
        if (m.id >= m_nextId || m_replies.contains(m.id))
            qCWarning(lcCadBridge) << "reply to no pending request ignored:" << m.id;
        else
            m_replies.insert(m.id, m);
        return;
    case BridgeMessage::Kind::Event:
        // The cap applies only to events; the lost marker is appended by the disconnected handler
        // and is never dropped.
        if (m_events.size() >= kMaxQueuedEvents) {
            qCWarning(lcCadBridge) << "event dropped: more than" << kMaxQueuedEvents << "waiting";
            return;
        }
        m_events.append(m);
        scheduleDispatch();
        return;
    case BridgeMessage::Kind::Request:
        // Requests from the bridge are never answered; only the first 40 characters of the method
        // are logged.
        qCWarning(lcCadBridge) << "request from the bridge ignored:" << m.method.left(40);
        return;
    case BridgeMessage::Kind::Invalid:
        qCWarning(lcCadBridge) << "line ignored:" << m.problem;
        return;
    }
}

// Many events read at once lead to one queued dispatch, run from the event loop after the current
// call has returned.
void BridgeConnection::scheduleDispatch()
{
    if (m_dispatchScheduled)
        return;
    m_dispatchScheduled = true;
    QTimer::singleShot(0, this, &BridgeConnection::dispatch);
}

// A slot may open a nested event loop that runs dispatch again; that inner run returns at once and
// the outer loop takes the rest. The QPointer stops the loop and leaves the members alone when a
// slot destroys this connection.
void BridgeConnection::dispatch()
{
    m_dispatchScheduled = false;
    if (m_dispatching)
        return;   // the running dispatch takes the rest
    m_dispatching = true;
    QPointer<BridgeConnection> self(this);
    while (self && !m_events.isEmpty()) {
        const BridgeMessage m = m_events.takeFirst();
        if (m.kind == BridgeMessage::Kind::Event)
            emit eventReceived(m);
        else
            emit lost();
    }
    if (self)
        m_dispatching = false;
}

// ---- Application and documents ------------------------------------------------------------------

namespace {

// JSON numbers are doubles; bridgeId keeps document numbers below 2^53, so the value stays exact.
QJsonObject docParams(qint64 doc) { return {{QStringLiteral("doc"), double(doc)}}; }

// Throws when the key is missing or not a string, so an empty result only comes from an empty text
// sent by the bridge.
QString textOf(const QJsonObject &o, const char *key)
{
    const QJsonValue v = o.value(QLatin1String(key));
    if (!v.isString())
        throw CadError(QStringLiteral("the bridge's answer has no text %1").arg(QLatin1String(key)));
    return v.toString();
}

class BridgeApplication : public CadApplication {
public:
    explicit BridgeApplication(std::shared_ptr<BridgeConnection> c) : m_conn(std::move(c)) {}
    std::shared_ptr<CadDocument> activeDocument() override;
    void setVisible(bool visible) override
    {
        m_conn->call(QStringLiteral("setVisible"), {{QStringLiteral("visible"), visible}});
    }
    qint64 windowHandle() override
    {
        const QJsonValue v = m_conn->call(QStringLiteral("getWindowHandle")).value(QLatin1String("hwnd"));
        if (!v.isDouble())
            throw CadError(QStringLiteral("the bridge's answer has no window handle"));
        return qint64(v.toDouble());
    }
    void setWindowNotTopmost(qint64 handle) override
    {
        m_conn->call(QStringLiteral("setWindowNotTopmost"), {{QStringLiteral("hwnd"), double(handle)}});
    }

private:
    std::shared_ptr<BridgeConnection> m_conn;
};

class BridgeDocument : public CadDocument {
public:
    BridgeDocument(std::shared_ptr<BridgeConnection> c, qint64 id) : m_conn(std::move(c)), m_id(id) {}
    ~BridgeDocument() override { QObject::disconnect(m_conn.get(), nullptr, this, nullptr); }

    QString path() override { return textOf(info(), "path"); }
    QString name() override { return textOf(info(), "name"); }
    // Each call makes a new application wrapper over the same shared connection.
    std::shared_ptr<CadApplication> application() override { return std::make_shared<BridgeApplication>(m_conn); }
    void sendCommand(const QString &line) override
    {
        QJsonObject p = docParams(m_id);
        p.insert(QStringLiteral("command"), line);
        m_conn->call(QStringLiteral("sendCommand"), p);
    }
    QVariant getVariable(const QString &name) override
    {
        QJsonObject p = docParams(m_id);
        p.insert(QStringLiteral("name"), name);
        const QJsonValue v = m_conn->call(QStringLiteral("getVariable"), p).value(QLatin1String("value"));
        if (v.isDouble())
            return v.toDouble();
        if (v.isString())
            return v.toString();
        throw CadError(QStringLiteral("system variable %1 is neither a number nor a text").arg(name));
    }
    void attach() override
    {
        // Dropping earlier handlers first means attaching twice does not deliver each event twice.
        QObject::disconnect(m_conn.get(), nullptr, this, nullptr);
        QObject::connect(m_conn.get(), &BridgeConnection::eventReceived, this, [this](const BridgeMessage &m) {
            // One connection carries the events of every attached document, so each document keeps
            // only those with its own number.
            if (m.doc != m_id)
                return;
            if (m.event == QLatin1String("BeginCommand"))
                emit beginCommand(m.command);
            else if (m.event == QLatin1String("EndCommand"))
                emit endCommand(m.command);
            else if (m.event == QLatin1String("BeginClose"))
                emit beginClose();
        });
        QObject::connect(m_conn.get(), &BridgeConnection::lost, this, &CadDocument::lost);
        m_conn->call(QStringLiteral("attach"), docParams(m_id));
    }
    void detach() override
    {
        // The handlers are removed before the request, so no event reaches the document even when
        // the detach call throws.
        QObject::disconnect(m_conn.get(), nullptr, this, nullptr);
        m_conn->call(QStringLiteral("detach"), docParams(m_id));
    }

private:
    // path() and name() ask the bridge anew each time; nothing is cached.
    QJsonObject info() { return m_conn->call(QStringLiteral("getDocument"), docParams(m_id)); }

    std::shared_ptr<BridgeConnection> m_conn;
    qint64 m_id;
};

std::shared_ptr<CadDocument> BridgeApplication::activeDocument()
{
    // bridgeId gives 0 for a missing, fractional or out-of-range number, so all of these end in
    // the same error.
    const qint64 id = bridgeId(m_conn->call(QStringLiteral("getActiveDocument")).value(QLatin1String("doc")));
    if (id == 0)
        throw CadError(QStringLiteral("the bridge's answer has no valid document number"));
    return std::make_shared<BridgeDocument>(m_conn, id);
}

}   // namespace

// ---- Backend ------------------------------------------------------------------------------------

BridgeBackend::BridgeBackend(QString serverName, int timeoutMs)
    : m_serverName(std::move(serverName)), m_timeoutMs(timeoutMs)
{}

BridgeBackend::~BridgeBackend() = default;

std::shared_ptr<CadApplication> BridgeBackend::runningApplication()
{
    // A connection that was dropped after a timeout, or that broke, is replaced on the next
    // request.
    if (!m_connection || !m_connection->isOpen()) {
        auto c = std::make_shared<BridgeConnection>(m_timeoutMs);
        c->open(m_serverName);   // throws: the old connection, if any, stays as it was
        m_connection = std::move(c);
    }
    return std::make_shared<BridgeApplication>(m_connection);
}

}   // namespace kelvara
