/*
 * Turns the bytes of the update list into text and reads one section of it in two ways.
 * decodeUpdateList picks UTF-8 or falls back to Windows-1251. parseUpdateList walks the decoded
 * lines to collect that section's Version, File and Sha256 values. updateSectionText returns the
 * raw text of the same section, and cutUpdateTexts cuts the dialog's three texts from it. The
 * parser and the section cutter both use only the first section whose bracketed name matches,
 * ignoring case, so the checked values and the shown texts come from the same section.
 */
#include "services/UpdateList.h"

#include "platform/Cp1251.h"

#include <QStringConverter>
#include <QStringList>

namespace kelvara {

QString decodeUpdateList(const QByteArray &bytes)
{
    // The whole buffer is decoded in this one call, so a single invalid UTF-8 sequence anywhere
    // sends the entire list to Windows-1251, never only part of it.
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = utf8.decode(bytes);
    if (utf8.hasError())
        return decodeCp1251(bytes);
    // A leading U+FEFF is not blank to trimmed(), so if it were kept, a first line such as
    // "[Update]" would not start with '['.
    if (text.startsWith(QChar(0xFEFF)))
        text.remove(0, 1);
    return text;
}

namespace {

QString unquoted(QString value)
{
    value = value.trimmed();
    // Quotes are stripped only when both ends carry one; a lone '"' stays. Blanks inside the
    // quotes are kept: `  " 1.3 " ` gives ` 1.3 `.
    if (value.size() >= 2 && value.startsWith(u'"') && value.endsWith(u'"'))
        value = value.mid(1, value.size() - 2);
    return value;
}

}   // namespace

UpdateListSection parseUpdateList(const QByteArray &bytes, const QString &section)
{
    UpdateListSection out;
    const QString wanted = section.trimmed();
    bool inside = false;
    bool seenWanted = false;
    const QString text = decodeUpdateList(bytes);
    for (QStringView line : QStringView(text).split(u'\n')) {
        // Trimming also drops the '\r' that CRLF lines keep after the split on '\n'.
        line = line.trimmed();
        if (line.isEmpty() || line.startsWith(u';') || line.startsWith(u'#'))
            continue;
        if (line.startsWith(u'[')) {
            const qsizetype close = line.indexOf(u']');
            // A header without ']' takes the rest of the line as its name, so "[Update" names
            // "Update".
            const QStringView name = (close < 0 ? line.mid(1) : line.mid(1, close - 1)).trimmed();
            // only the first section of that name is read
            inside = !seenWanted && name.compare(wanted, Qt::CaseInsensitive) == 0;
            if (inside)
                seenWanted = out.found = true;
            continue;
        }
        if (!inside)
            continue;
        const qsizetype eq = line.indexOf(u'=');
        if (eq < 0)
            continue;
        const QStringView key = line.left(eq).trimmed();
        // The value is everything after the first '=', so "File=a=b" gives "a=b".
        const QString value = unquoted(line.mid(eq + 1).toString());
        // The !out.version tests keep the first occurrence of a key; unknown keys are skipped.
        if (key.compare(u"Version", Qt::CaseInsensitive) == 0 && !out.version)
            out.version = value;
        else if (key.compare(u"File", Qt::CaseInsensitive) == 0 && !out.file)
            out.file = value;
        else if (key.compare(u"Sha256", Qt::CaseInsensitive) == 0 && !out.sha256)
            out.sha256 = value;
    }
    return out;
}

// Works on the raw text, so the result keeps comments, blanks and line ends. For
// "[A]\nVersion=2\n[B]\n" with section "a", it returns "Version=2\n".
QString updateSectionText(const QString &text, const QString &section)
{
    const QString wanted = section.trimmed();
    qsizetype from = -1;   // start of the wanted section's text
    for (qsizetype start = 0; start < text.size();) {
        qsizetype end = text.indexOf(u'\n', start);
        // end includes the '\n', so from points just past the header line and the next line starts
        // after it.
        end = end < 0 ? text.size() : end + 1;
        const QStringView line = QStringView(text).mid(start, end - start).trimmed();
        if (line.startsWith(u'[')) {
            // Any header line ends the section, including a repeat of the wanted name, so only the
            // first one is returned.
            if (from >= 0)
                return text.mid(from, start - from);
            const qsizetype close = line.indexOf(u']');
            const QStringView name = (close < 0 ? line.mid(1) : line.mid(1, close - 1)).trimmed();
            if (name.compare(wanted, Qt::CaseInsensitive) == 0)
                from = end;
        }
        start = end;
    }
    return from < 0 ? QString() : text.mid(from);
}

UpdateTexts cutUpdateTexts(const QString &text)
{
    // the text after the first `start` marker (or all of it), up to the first `stop` marker after that
    auto cut = [&text](const QString &start, const QString &stop) {
        // Markers are matched case-sensitively, unlike the parser's key names.
        // "Version=1.3\nFile=u.exe\nChg=fixes" gives "1.3\n", "u.exe\n" and "fixes".
        const qsizetype at = text.indexOf(start);
        const qsizetype from = at < 0 ? 0 : at + start.size();
        if (stop.isEmpty())
            return text.mid(from);
        // stop is searched for only after the start marker, so an earlier "File=" does not cut the
        // version text short.
        const qsizetype end = text.indexOf(stop, from);
        return end < 0 ? text.mid(from) : text.mid(from, end - from);
    };
    UpdateTexts t;
    t.version = cut(QStringLiteral("Version="), QStringLiteral("File="));
    t.address = cut(QStringLiteral("File="), QStringLiteral("Chg="));
    t.changes = cut(QStringLiteral("Chg="), QString());
    return t;
}

}   // namespace kelvara
