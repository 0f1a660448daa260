#pragma once
// Text of the project on its way out: into an XML file, and onto a printed page.

#include <QString>

namespace kelvara {

// Whether `c` (a code point) is a noncharacter of Unicode: U+FDD0 to U+FDEF and the last two code
// points of every plane (U+FFFE, U+FFFF, U+1FFFE, ...). Files of other programs may refuse them.
bool isNoncharacter(char32_t c);

// The text without what XML 1.0 cannot hold or other readers refuse: control characters other than
// tab, line feed and carriage return, halves of a character beyond the basic plane, and
// noncharacters. Every XML writer of the program puts its texts through it.
QString xmlSafeText(const QString &text);

// A name or other text of the project as a report prints it among other text: when it holds
// characters that embed, override or isolate the direction of text (U+202A to U+202E, U+2066 to
// U+2069), it is wrapped in U+2068 (first strong isolate) and U+2069 (pop directional isolate),
// with any isolate it closes without having opened left out and any it opens closed, so whatever
// it holds reverses nothing outside it. Other texts are returned as they are.
QString bidiIsolated(const QString &text);

}   // namespace kelvara
