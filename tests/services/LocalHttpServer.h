#pragma once
// A small HTTP/1.1 server on 127.0.0.1 for the update tests: fixed answers by path, a count of
// the requests of each path, and a "silent" path that accepts the connection and never answers.

#include <QHash>
#include <QTcpServer>
#include <QTcpSocket>

namespace kelvara::test {

class LocalHttpServer : public QObject {
public:
    struct Answer {
        int status = 200;
        QByteArray body;
        QByteArray location;   // for redirects
    };

    LocalHttpServer()
    {
        m_server.listen(QHostAddress::LocalHost);
        connect(&m_server, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket *s = m_server.nextPendingConnection()) {
                connect(s, &QTcpSocket::readyRead, this, [this, s] { onRead(s); });
                connect(s, &QTcpSocket::disconnected, s, &QObject::deleteLater);
            }
        });
    }

    QString url(const QString &path) const
    {
        return QStringLiteral("http://127.0.0.1:%1%2").arg(m_server.serverPort()).arg(path);
    }
    void set(const QString &path, Answer a) { m_answers.insert(path, std::move(a)); }
    void setSilent(const QString &path) { m_silent.insert(path, true); }
    // A path answered with 200 and no length, then bytes without end until the client goes.
    void setEndless(const QString &path) { m_endless.insert(path, true); }
    qint64 endlessBytesSent() const { return m_endlessSent; }
    int hits(const QString &path) const { return m_hits.value(path); }

private:
    void onRead(QTcpSocket *s)
    {
        QByteArray &buf = m_buffers[s];
        buf += s->readAll();
        if (!buf.contains("\r\n\r\n"))
            return;
        const QList<QByteArray> requestLine = buf.left(buf.indexOf("\r\n")).split(' ');
        m_buffers.remove(s);
        const QString path = requestLine.size() > 1 ? QString::fromLatin1(requestLine.at(1)) : QString();
        ++m_hits[path];
        if (m_silent.value(path))
            return;   // never answers
        if (m_endless.value(path)) {
            s->write("HTTP/1.1 200 OK\r\nConnection: close\r\n\r\n");
            const QByteArray chunk(64 * 1024, 'a');
            auto more = [this, s, chunk] {
                // keep a little queued: what the client does not take stays in the kernel's buffers
                while (s->state() == QAbstractSocket::ConnectedState && s->bytesToWrite() < 256 * 1024 &&
                       m_endlessSent < (qint64(1) << 30)) {
                    s->write(chunk);
                    m_endlessSent += chunk.size();
                }
            };
            connect(s, &QTcpSocket::bytesWritten, this, more);
            more();
            return;
        }
        const auto it = m_answers.constFind(path);
        const Answer a = it == m_answers.constEnd() ? Answer{404, "not found", {}} : *it;
        QByteArray reply = "HTTP/1.1 " + QByteArray::number(a.status) +
                           " X\r\nContent-Length: " + QByteArray::number(a.body.size()) + "\r\nConnection: close\r\n";
        if (!a.location.isEmpty())
            reply += "Location: " + a.location + "\r\n";
        reply += "\r\n" + a.body;
        s->write(reply);
        s->disconnectFromHost();
    }

    QTcpServer m_server;
    QHash<QString, Answer> m_answers;
    QHash<QString, bool> m_silent;
    QHash<QString, bool> m_endless;
    qint64 m_endlessSent = 0;
    QHash<QString, int> m_hits;
    QHash<QTcpSocket *, QByteArray> m_buffers;
};

}   // namespace kelvara::test
