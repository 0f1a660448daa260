#pragma once
// Text taken from a file or a command line and echoed in a message: control characters, line and
// paragraph separators, direction overrides and stray surrogates are shown as escapes (\n, \t,
// \x1B, \u202E), so a message stays one readable line and cannot rearrange or colour itself.

#include <QString>

namespace kelvara {

QString escapeControlCharacters(const QString &text);

// Text of several lines for a terminal: the same escapes, but line ends ("\n", "\r\n") and tabs stay.
QString escapeControlCharactersKeepingLines(const QString &text);

// JSON text (UTF-8) whose strings also escape, as \uXXXX, the characters a JSON writer leaves as
// they are (DEL, the C1 controls, line and paragraph separators, direction overrides): the same
// JSON value, safe to show on a terminal.
QByteArray escapeJsonControlCharacters(const QByteArray &json);

}   // namespace kelvara
