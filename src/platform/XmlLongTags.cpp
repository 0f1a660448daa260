/*
 * Scans UTF-8 XML bytes for start tags with more than kAttributesPerTag attributes and rewrites
 * each one, copying all other bytes unchanged. A single pass walks the text. Comments, CDATA,
 * processing instructions, declarations and end tags are skipped whole, and for each start tag the
 * offset of every attribute is recorded. `copied` marks how much of the input is already in `out`,
 * so untouched stretches are copied in one piece whenever a tag is rewritten and again at the end.
 * When nothing is rewritten, the input itself is returned.
 */
#include "platform/XmlLongTags.h"

#include <algorithm>
#include <vector>

namespace kelvara {

namespace {

bool isSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

}   // namespace

QByteArray splitLongStartTags(const QByteArray &utf8)
{
    // UTF-16, recognised by a byte-order mark or a zero byte, cannot be scanned byte by byte as
    // ASCII markup, so it is returned as it is.
    if (utf8.startsWith("\xFF\xFE") || utf8.startsWith("\xFE\xFF") || utf8.contains('\0'))
        return utf8;
    const qsizetype n = utf8.size();
    const char *s = utf8.constData();
    QByteArray out;
    qsizetype copied = 0;   // bytes of the input already in `out`
    qsizetype i = 0;
    while (i < n) {
        if (s[i] != '<') {
            ++i;
            continue;
        }
        // comments, CDATA, processing instructions, declarations and end tags are passed over
        const QByteArrayView rest(s + i, n - i);
        // Moves past the given end marker. If the marker is missing it moves to the end of the
        // input, so an unclosed comment ends the scan.
        const auto skipTo = [&](const char *end) {
            const qsizetype at = utf8.indexOf(end, i);
            return at < 0 ? n : at + qsizetype(qstrlen(end));
        };
        if (rest.startsWith("<!--")) {
            i = skipTo("-->");
            continue;
        }
        if (rest.startsWith("<![CDATA[")) {
            i = skipTo("]]>");
            continue;
        }
        if (rest.startsWith("<?")) {
            i = skipTo("?>");
            continue;
        }
        if (rest.startsWith("<!") || rest.startsWith("</")) {
            i = skipTo(">");
            continue;
        }
        // a start tag: its name, then attributes name = "value" up to > or />
        const qsizetype nameStart = i + 1;
        qsizetype j = nameStart;
        // The name stops at white space, > or /; for example, "<ROW a='1'>" gives ROW.
        while (j < n && !isSpace(s[j]) && s[j] != '>' && s[j] != '/')
            ++j;
        const QByteArray name(s + nameStart, j - nameStart);
        std::vector<qsizetype> starts;   // where each attribute begins (after its white space)
        bool ok = true;
        for (;;) {
            while (j < n && isSpace(s[j]))
                ++j;
            if (j >= n) {
                ok = false;
                break;
            }
            // Only "/>" ends an empty tag. A lone / is taken as the start of an attribute name,
            // and the check for = then decides whether the tag can be followed.
            if (s[j] == '>' || (s[j] == '/' && j + 1 < n && s[j + 1] == '>'))
                break;
            starts.push_back(j);
            while (j < n && s[j] != '=' && !isSpace(s[j]) && s[j] != '>')
                ++j;
            while (j < n && isSpace(s[j]))
                ++j;
            if (j >= n || s[j] != '=') {
                ok = false;
                break;
            }
            ++j;
            while (j < n && isSpace(s[j]))
                ++j;
            if (j >= n || (s[j] != '"' && s[j] != '\'')) {
                ok = false;
                break;
            }
            const char quote = s[j];
            // A value runs to the next quote of the same kind, so a > or the other kind of quote
            // inside it does not end the tag.
            const qsizetype close = utf8.indexOf(quote, j + 1);
            if (close < 0) {
                ok = false;
                break;
            }
            j = close + 1;
        }
        // A tag the scan cannot follow stops all rewriting. The tags already rewritten stay in
        // `out`, and the rest of the input is appended unchanged.
        if (!ok)
            return copied == 0 ? utf8 : out + utf8.mid(copied);   // the reader reports the fault
        // j stands on the > of the tag, or on the / of "/>".
        const bool empty = s[j] == '/';
        const qsizetype tagEnd = j + (empty ? 2 : 1);
        // Example with 600 attributes. The tag keeps attributes 0 to 255, up to the white space
        // before attribute 256. Attributes 256 to 511 form one child and 512 to 599 another, and
        // the last child runs to j. All the white space between attributes, newlines included, is
        // kept inside the copied spans.
        if (qsizetype(starts.size()) > kAttributesPerTag && !name.isEmpty()) {
            // <name a1 … a256><more a257 … /><more …/>[</name> when the tag was empty]
            out.append(s + copied, starts[kAttributesPerTag] - copied);
            out.append('>');
            for (size_t k = kAttributesPerTag; k < starts.size(); k += kAttributesPerTag) {
                const size_t last = std::min(starts.size(), k + kAttributesPerTag);
                const qsizetype to = last < starts.size() ? starts[last] : j;
                out.append('<').append(kMoreAttributesElement).append(' ');
                out.append(s + starts[k], to - starts[k]);
                out.append("/>");
            }
            // The children now sit inside the element, so an originally empty tag needs an
            // explicit end tag.
            if (empty)
                out.append("</").append(name).append('>');
            // The rewritten tag now stands for the input up to tagEnd, so later copying resumes
            // after it.
            copied = tagEnd;
        }
        i = tagEnd;
    }
    // Nothing was rewritten, so the input is returned without building a copy.
    if (copied == 0)
        return utf8;
    out.append(s + copied, n - copied);
    return out;
}

}   // namespace kelvara
