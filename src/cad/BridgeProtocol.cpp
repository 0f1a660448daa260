/*
 * Turns single protocol lines into BridgeMessage values and builds the outgoing line of each kind.
 * parseBridgeLine checks the length and JSON shape, then classifies the object by its keys in a
 * fixed order (event, method, result, error), the first present key deciding the kind; every
 * failure becomes an Invalid message with a problem text. Ids and document numbers pass through
 * bridgeId, which keeps only positive whole numbers up to 2^53 - 1 and maps anything else to 0,
 * the value treated as missing. The builders write compact JSON ended by a newline, with numbers
 * as doubles.
 */
#include "cad/BridgeProtocol.h"

#include <QJsonDocument>
#include <QJsonParseError>

#include <cmath>

namespace kelvara {

namespace {

// Ids and document numbers stay below 2^53 so that every JSON reader holds them exactly.
constexpr double kMaxId = 9007199254740991.0;

// The default kind is Invalid, so only the problem needs filling in.
BridgeMessage invalid(const QString &problem)
{
    BridgeMessage m;
    m.problem = problem;
    return m;
}

// Compact output has no line breaks (those inside strings are escaped), so the appended newline
// ends exactly one line.
QByteArray line(const QJsonObject &o) { return QJsonDocument(o).toJson(QJsonDocument::Compact) + '\n'; }

}   // namespace

qint64 bridgeId(const QJsonValue &v)
{
    // Only JSON numbers count; a string such as "7" gives 0.
    if (!v.isDouble())
        return 0;
    const double d = v.toDouble();
    // 7.0 gives 7; 0, -3, 2.5, NaN and 2^53 all give 0.
    if (!std::isfinite(d) || d < 1 || d > kMaxId || std::floor(d) != d)
        return 0;
    return qint64(d);
}

BridgeMessage parseBridgeLine(QByteArrayView text)
{
    // The carriage return is dropped before the length check, so a line of exactly kMaxBridgeLine
    // bytes ended by CRLF still passes.
    if (text.endsWith('\r'))
        text.chop(1);
    if (text.size() > kMaxBridgeLine)
        return invalid(QStringLiteral("line too long"));
    if (text.trimmed().isEmpty())
        return invalid(QStringLiteral("empty line"));
    QJsonParseError error{};
    const QJsonDocument doc = QJsonDocument::fromJson(text.toByteArray(), &error);
    if (error.error != QJsonParseError::NoError)
        return invalid(QStringLiteral("not JSON: ") + error.errorString());
    if (!doc.isObject())
        return invalid(QStringLiteral("not a JSON object"));
    const QJsonObject o = doc.object();

    BridgeMessage m;
    // "event" is checked first, so an object carrying both an event and an id is taken as an event
    // and its id ignored.
    if (o.contains(QLatin1String("event"))) {
        const QJsonValue ev = o.value(QLatin1String("event"));
        if (!ev.isString())
            return invalid(QStringLiteral("event name is not a text"));
        m.event = ev.toString();
        m.doc = bridgeId(o.value(QLatin1String("doc")));
        if (m.doc == 0)
            return invalid(QStringLiteral("event without a valid doc"));
        if (m.event == QLatin1String("BeginCommand") || m.event == QLatin1String("EndCommand")) {
            const QJsonValue c = o.value(QLatin1String("command"));
            if (!c.isString())
                return invalid(QStringLiteral("command event without a command name"));
            m.command = c.toString();
        } else if (m.event != QLatin1String("BeginClose")) {
            // Only the three known events are accepted; an unknown name is quoted in at most 40
            // characters.
            return invalid(QStringLiteral("unknown event ") + m.event.left(40));
        }
        m.kind = BridgeMessage::Kind::Event;
        return m;
    }

    m.id = bridgeId(o.value(QLatin1String("id")));
    if (m.id == 0)
        return invalid(QStringLiteral("no valid id"));
    if (o.contains(QLatin1String("method"))) {
        const QJsonValue method = o.value(QLatin1String("method"));
        const QJsonValue params = o.value(QLatin1String("params"));
        if (!method.isString() || method.toString().isEmpty())
            return invalid(QStringLiteral("method is not a text"));
        // Absent params become an empty object, but null or any other type is rejected.
        if (!params.isUndefined() && !params.isObject())
            return invalid(QStringLiteral("params is not an object"));
        m.kind = BridgeMessage::Kind::Request;
        m.method = method.toString();
        m.params = params.toObject();
        return m;
    }
    if (o.contains(QLatin1String("result"))) {
        const QJsonValue result = o.value(QLatin1String("result"));
        if (!result.isObject())
            return invalid(QStringLiteral("result is not an object"));
        m.kind = BridgeMessage::Kind::Reply;
        m.result = result.toObject();
        return m;
    }
    if (o.contains(QLatin1String("error"))) {
        const QJsonValue e = o.value(QLatin1String("error"));
        if (!e.isObject())
            return invalid(QStringLiteral("error is not an object"));
        m.kind = BridgeMessage::Kind::Error;
        // Code and message are not required: a missing or non-text one becomes an empty string.
        m.errorCode = e.toObject().value(QLatin1String("code")).toString();
        m.errorMessage = e.toObject().value(QLatin1String("message")).toString();
        return m;
    }
    return invalid(QStringLiteral("neither request, reply, error nor event"));
}

QByteArray bridgeRequestLine(qint64 id, const QString &method, const QJsonObject &params)
{
    return line(
        {{QStringLiteral("id"), double(id)}, {QStringLiteral("method"), method}, {QStringLiteral("params"), params}});
}

QByteArray bridgeReplyLine(qint64 id, const QJsonObject &result)
{
    return line({{QStringLiteral("id"), double(id)}, {QStringLiteral("result"), result}});
}

QByteArray bridgeErrorLine(qint64 id, const QString &code, const QString &message)
{
    return line(
        {{QStringLiteral("id"), double(id)},
         {QStringLiteral("error"), QJsonObject{{QStringLiteral("code"), code}, {QStringLiteral("message"), message}}}});
}

QByteArray bridgeEventLine(const QString &event, qint64 doc, const QString &command)
{
    QJsonObject o{{QStringLiteral("event"), event}, {QStringLiteral("doc"), double(doc)}};
    // Only a null command is left out; the default {} is null, while an explicit empty name is
    // still written.
    if (!command.isNull())
        o.insert(QStringLiteral("command"), command);
    return line(o);
}

}   // namespace kelvara
