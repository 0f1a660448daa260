#pragma once
// Text taken from a file or a command line and echoed in a message: control characters, line and
// paragraph separators, direction overrides and stray surrogates are shown as escapes (\n, \t,
// \x1B, \u202E), so a message stays one readable line and cannot rearrange or colour itself.

#include <QString>

namespace kelvara {

QString escapeControlCharacters(const QString &text);

} // namespace kelvara
