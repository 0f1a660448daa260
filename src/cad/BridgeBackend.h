#pragma once
// The CAD backend over a bridge process: a local socket (QLocalSocket) to a server that a plugin of
// the CAD program (or kelvara-cad-sim) runs, speaking the line protocol of BridgeProtocol.h.
//
// The socket lives in the user's private runtime folder ($XDG_RUNTIME_DIR, mode 0700; where there
// is none, a folder of the temporary folder made private to the user), the server makes it 0600,
// and the program talks only to a server of its own user: on connecting it asks the system who
// serves the socket (SO_PEERCRED) and refuses a server run by anyone else (CadRefusal), so another
// local user cannot pose as the drawing and feed lengths into a room.
//
// Calls are answered synchronously: the request is written and the reply awaited for at most
// the call timeout (events arriving meanwhile are kept). A bridge that does not answer in time is
// dropped, so the window never waits twice. Events are handed out one at a time from the event
// loop, in the order they came, after whatever call is running; a line that is not understood is
// logged and ignored. When the connection breaks, every attached document announces lost().

#include "cad/BridgeProtocol.h"
#include "cad/CadBackend.h"

#include <QHash>
#include <QJsonObject>
#include <QList>
#include <QLoggingCategory>
#include <QPointer>

#include <memory>

class QLocalSocket;

namespace kelvara {

Q_DECLARE_LOGGING_CATEGORY(lcCadBridge)

// The server name the program connects to: $KELVARA_CAD_BRIDGE, else "kelvara-cad-bridge".
QString defaultBridgeServerName();
// The user's private folder for the socket: $XDG_RUNTIME_DIR when it is a folder of the user's that
// nobody else may enter, else "kelvara-runtime-<user id>" in the temporary folder, made (0700) or
// checked (the user's own, private); where another user took that name first, the first private
// "kelvara-runtime-<user id>-XXXXXX" of the user's there, made with mkdtemp when there is none (the
// program and the bridge find the same one). Empty with the reason in `error` when there is none.
QString bridgeSocketFolder(QString *error = nullptr);
// The socket of a server name: a name with a folder as it stands, a bare name in
// bridgeSocketFolder() (empty when there is none). On Windows a name of a named pipe, unchanged.
QString bridgeSocketPath(const QString &name, QString *error = nullptr);
// The user id of the process serving the other end of a connected local socket; -1 when unknown.
qint64 bridgePeerUserId(qintptr socketDescriptor);

class BridgeConnection : public QObject {
    Q_OBJECT
public:
    explicit BridgeConnection(int timeoutMs, QObject *parent = nullptr);
    ~BridgeConnection() override;

    // Connects and exchanges "hello"; throws CadError naming the cause.
    void open(const QString &serverName);
    bool isOpen() const;
    // One request; the reply's result, or CadError (bridge error, timeout, broken connection).
    QJsonObject call(const QString &method, const QJsonObject &params = {});
    void close();

signals:
    void eventReceived(const kelvara::BridgeMessage &message);
    void lost();

private:
    void readAvailable();
    void takeLine(QByteArrayView line);
    void scheduleDispatch();
    void dispatch();

    QLocalSocket *m_socket = nullptr;
    int m_timeoutMs;
    qint64 m_nextId = 1;
    QByteArray m_buffer;
    bool m_skipping = false;   // inside a line that is too long
    QHash<qint64, BridgeMessage> m_replies;
    QList<BridgeMessage> m_events;   // an Invalid entry stands for "connection lost"
    bool m_dispatchScheduled = false;
    bool m_dispatching = false;
    bool m_lostQueued = false;
};

class BridgeBackend : public CadBackend {
public:
    explicit BridgeBackend(QString serverName = defaultBridgeServerName(), int timeoutMs = 2000);
    ~BridgeBackend() override;

    // The open connection, or a new one when there is none.
    std::shared_ptr<CadApplication> runningApplication() override;
    QString serverName() const { return m_serverName; }

private:
    QString m_serverName;
    int m_timeoutMs;
    std::shared_ptr<BridgeConnection> m_connection;
};

}   // namespace kelvara
