#pragma once
// CadSimulator: plays the running CAD application behind the bridge protocol, for tests and demos.
// It serves a local socket, keeps a list of open drawings with one active, and answers the
// program's requests. A DIST or AREA command sent by the program begins at once and ends when a
// value is given: from the queue of values given on the command line, or typed at the prompt
// ("dist 875", "area 1500000.25"). Other commands, switching and closing drawings and raw lines
// (to try the program with bad input) are typed the same way; see help().

#include <QHash>
#include <QList>
#include <QLocalServer>
#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QVariant>

class QLocalSocket;

namespace kelvara {

struct BridgeMessage;

class CadSimulator : public QObject {
    Q_OBJECT
public:
    explicit CadSimulator(QObject *parent = nullptr);

    // Starts serving; false with the reason in `error`.
    bool listen(const QString &name, QString *error);
    QString serverName() const;

    // One line of the simulator's own commands; the answer to print.
    QString execute(const QString &line);
    static QString help();

    // Values that end the coming DIST / AREA commands at once.
    QList<QString> distQueue;
    QList<QString> areaQueue;
    // Every line received and sent is noted ("> " from the program, "< " to it).
    bool trace = false;

signals:
    // Something the user should see (a command began, a client came or went).
    void note(const QString &text);
    void quitRequested();

private:
    struct Drawing {
        qint64 id;
        QString path;   // folder, without the last separator
        QString name;
        QHash<QString, QVariant> variables;
    };

    void onConnection();
    void onRequest(QLocalSocket *client, const BridgeMessage &m);
    QVariant answer(QLocalSocket *client, const BridgeMessage &m, QString *code, QString *message);
    Drawing *drawing(qint64 id);
    Drawing *findDrawing(const QString &key);
    Drawing *active();
    qint64 openDrawing(const QString &fullPath);
    void send(QLocalSocket *client, const QByteArray &line);
    void sendEvent(qint64 doc, const QString &event, const QString &command = QString());
    void beginCommand(const QString &name);
    void endCommand(const QString &name);
    void endDist(const QString &value);
    void endArea(const QString &areaText);
    QString list() const;

    QLocalServer m_server;
    QList<Drawing> m_drawings;
    qint64 m_active = 0;
    qint64 m_nextId = 1;
    QString m_pending;   // the command that began and has not ended, with its drawing
    qint64 m_pendingDoc = 0;
    QHash<QLocalSocket *, QSet<qint64>> m_clients;   // and the drawings each is attached to
    QHash<QLocalSocket *, QByteArray> m_buffers;
    bool m_visible = false;
};

}   // namespace kelvara
