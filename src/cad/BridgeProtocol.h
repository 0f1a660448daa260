#pragma once
// The CAD bridge protocol: JSON objects, one per line (UTF-8, ended by "\n"), over a local socket.
// The program sends requests and the bridge answers each with a reply or an error carrying the
// request's id; the bridge also sends the events of the documents the program attached to.
//
//   request  {"id":7,"method":"getVariable","params":{"doc":1,"name":"DISTANCE"}}
//   reply    {"id":7,"result":{"value":875}}
//   error    {"id":7,"error":{"code":"no-document","message":"..."}}
//   event    {"event":"EndCommand","doc":1,"command":"DIST"}
//
// The first request is "hello" with the protocol version; a bridge of another version is refused.
// docs/cad-bridge.md describes every method and event. parseBridgeLine is a pure function: any
// bytes give a message or an Invalid one naming the fault, never an exception.

#include <QByteArray>
#include <QByteArrayView>
#include <QJsonObject>
#include <QString>

namespace kelvara {

inline constexpr int kBridgeProtocolVersion = 1;
// A longer line is dropped whole.
inline constexpr qsizetype kMaxBridgeLine = 64 * 1024;
// Bytes written to a peer and not yet taken by it, beyond which the peer is dropped (both sides).
inline constexpr qint64 kMaxUnsentBridgeBytes = 1024 * 1024;

struct BridgeMessage {
    enum class Kind { Invalid, Request, Reply, Error, Event };
    Kind kind = Kind::Invalid;
    qint64 id = 0;          // Request, Reply, Error
    QString method;         // Request
    QJsonObject params;     // Request
    QJsonObject result;     // Reply
    QString errorCode;      // Error
    QString errorMessage;   // Error
    QString event;          // Event: "BeginCommand", "EndCommand" or "BeginClose"
    qint64 doc = 0;         // Event
    QString command;        // Event: BeginCommand and EndCommand
    QString problem;        // Invalid: what is wrong with the line
};

// One line without its "\n" (a trailing "\r" is ignored).
BridgeMessage parseBridgeLine(QByteArrayView line);

// The lines of each kind, "\n" included.
QByteArray bridgeRequestLine(qint64 id, const QString &method, const QJsonObject &params = {});
QByteArray bridgeReplyLine(qint64 id, const QJsonObject &result = {});
QByteArray bridgeErrorLine(qint64 id, const QString &code, const QString &message);
QByteArray bridgeEventLine(const QString &event, qint64 doc, const QString &command = {});

// A positive whole number that a JSON value holds exactly (ids and document numbers); 0 if none.
qint64 bridgeId(const QJsonValue &v);

}   // namespace kelvara
