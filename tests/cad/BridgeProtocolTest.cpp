// The bridge line parser takes any bytes: each kind of line is recognised with its fields, and
// every malformed line comes back Invalid with a reason, never an exception. Written lines parse
// back to what was written.

#include "cad/BridgeProtocol.h"

#include <QJsonArray>

#include <gtest/gtest.h>

using namespace kelvara;
using Kind = BridgeMessage::Kind;

// Each case pairs a raw line with the one kind the parser must return for it. Fields are not
// compared here. For an Invalid line, the only extra demand is a non-empty problem text.
TEST(BridgeProtocol, LinesOfEveryKindAndMalformedOnes)
{
    struct Case {
        QByteArray line;
        Kind kind;
    };
    // The reply ending in "\r" must still parse, so a carriage return left over from CRLF framing
    // is accepted. Ids must be positive integers: 0, -3, 1.5, 1e300 and the text "7" are all
    // refused. Result and error must be objects and params must not be an array. An event needs a
    // known name and an integer doc, and EndCommand also needs a text command. The NUL case uses
    // the sized constructor, so all three zero bytes reach the parser.
    const Case cases[] = {
        {R"({"id":7,"method":"getVariable","params":{"doc":1,"name":"DISTANCE"}})", Kind::Request},
        {R"({"id":7,"method":"hello"})", Kind::Request},
        {R"({"id":7,"result":{"value":875}})", Kind::Reply},
        {"{\"id\":7,\"result\":{}}\r", Kind::Reply},
        {R"({"id":7,"error":{"code":"no-document","message":"none"}})", Kind::Error},
        {R"({"event":"EndCommand","doc":1,"command":"DIST"})", Kind::Event},
        {R"({"event":"BeginCommand","doc":3,"command":"LINE"})", Kind::Event},
        {R"({"event":"BeginClose","doc":2})", Kind::Event},
        // malformed
        {"", Kind::Invalid},
        {"   ", Kind::Invalid},
        {"garbage", Kind::Invalid},
        {R"({"id":7,"result":{"value":875})", Kind::Invalid},   // cut short
        {"[1,2,3]", Kind::Invalid},
        {"\"text\"", Kind::Invalid},
        {R"({"id":7})", Kind::Invalid},
        {R"({"result":{}})", Kind::Invalid},
        {R"({"id":0,"result":{}})", Kind::Invalid},
        {R"({"id":-3,"result":{}})", Kind::Invalid},
        {R"({"id":1.5,"result":{}})", Kind::Invalid},
        {R"({"id":1e300,"result":{}})", Kind::Invalid},
        {R"({"id":"7","result":{}})", Kind::Invalid},
        {R"({"id":7,"result":875})", Kind::Invalid},
        {R"({"id":7,"error":"bad"})", Kind::Invalid},
        {R"({"id":7,"method":42})", Kind::Invalid},
        {R"({"id":7,"method":"x","params":[1]})", Kind::Invalid},
        {R"({"event":"Explode","doc":1})", Kind::Invalid},
        {R"({"event":"EndCommand","doc":1})", Kind::Invalid},
        {R"({"event":"EndCommand","doc":1,"command":5})", Kind::Invalid},
        {R"({"event":"BeginClose"})", Kind::Invalid},
        {R"({"event":"BeginClose","doc":"1"})", Kind::Invalid},
        {R"({"event":7,"doc":1})", Kind::Invalid},
        {QByteArray("{\"id\":7,\"result\":{\"v\":\"\xff\xfe\"}}"), Kind::Invalid},   // bad UTF-8
        {QByteArray("\0\0\0", 3), Kind::Invalid},
        {"{\"id\":7,\"result\":{\"s\":\"" + QByteArray(kMaxBridgeLine, 'x') + "\"}}", Kind::Invalid},
    };
    // The last case is well-formed JSON whose 'x' run alone is kMaxBridgeLine bytes, so only the
    // length limit can make it Invalid.
    for (const Case &c : cases) {
        const BridgeMessage m = parseBridgeLine(c.line);
        // Only the first 80 bytes of the line are printed, so the over-long case stays readable.
        // The parser's own reason follows them.
        EXPECT_EQ(m.kind, c.kind) << c.line.left(80).constData() << " " << qPrintable(m.problem);
        if (m.kind == Kind::Invalid)
            EXPECT_FALSE(m.problem.isEmpty()) << c.line.left(80).constData();
    }
}

// Each writer's output is handed back to the parser, so the writers and the parser are checked to
// agree on the format.
TEST(BridgeProtocol, WrittenLinesParseBack)
{
    // The command text ends in "\r". It must come back as data inside the string and not be taken
    // as a line ending.
    const BridgeMessage request = parseBridgeLine(
        bridgeRequestLine(12, QStringLiteral("sendCommand"), {{QStringLiteral("command"), QStringLiteral("_dist\r")}}));
    ASSERT_EQ(request.kind, Kind::Request);
    EXPECT_EQ(request.id, 12);
    EXPECT_EQ(request.method, QStringLiteral("sendCommand"));
    EXPECT_EQ(request.params.value(QLatin1String("command")).toString(), QStringLiteral("_dist\r"));

    // The Cyrillic value checks that non-ASCII text survives the write and the parse unchanged.
    const QByteArray replyLine = bridgeReplyLine(12, {{QStringLiteral("value"), QStringLiteral("Площадь = 5")}});
    EXPECT_TRUE(replyLine.endsWith('\n'));
    // Exactly one '\n', and it is the last byte. So a newline inside a value must be written
    // escaped; the error message "a\nb" below relies on the same rule.
    EXPECT_EQ(replyLine.count('\n'), 1);   // one line, whatever the values hold
    // chopped(1) drops the terminating '\n' that the lines above show is the last byte.
    const BridgeMessage reply = parseBridgeLine(replyLine.chopped(1));
    ASSERT_EQ(reply.kind, Kind::Reply);
    EXPECT_EQ(reply.result.value(QLatin1String("value")).toString(), QStringLiteral("Площадь = 5"));

    const BridgeMessage error =
        parseBridgeLine(bridgeErrorLine(3, QStringLiteral("no-document"), QStringLiteral("a\nb")));
    ASSERT_EQ(error.kind, Kind::Error);
    EXPECT_EQ(error.errorCode, QStringLiteral("no-document"));
    EXPECT_EQ(error.errorMessage, QStringLiteral("a\nb"));

    const BridgeMessage event =
        parseBridgeLine(bridgeEventLine(QStringLiteral("EndCommand"), 4, QStringLiteral("AREA")));
    ASSERT_EQ(event.kind, Kind::Event);
    EXPECT_EQ(event.doc, 4);
    EXPECT_EQ(event.command, QStringLiteral("AREA"));
    // BeginClose is written with only a doc, so the writer's command argument can be left out.
    EXPECT_EQ(parseBridgeLine(bridgeEventLine(QStringLiteral("BeginClose"), 4)).kind, Kind::Event);
}
