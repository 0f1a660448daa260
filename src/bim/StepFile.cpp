/*
 * Parses an ISO 10303-21 text held in memory without copying it. index() checks the leading
 * keyword, reads the header through readHeader, then walks every DATA section and records for each
 * instance its id, an interned upper-case type code and the byte range of its attribute list.
 * scanList finds the end of a list without decoding it, so indexing is a single pass; attributes()
 * later decodes a recorded range into StepValue trees and calls decodeString for each string.
 * Every error goes through fail, which throws BimError with the line that lineOf counts. find
 * relies on m_entries being sorted by id and free of repeats, which index() ensures at its end.
 */
#include "bim/StepFile.h"

#include "bim/GbXmlReader.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>

namespace kelvara {

namespace {

// Largest instance id accepted. Both index() and attributes() check it digit by digit, so the
// running value never grows far past it.
constexpr std::int64_t kMaxId = 0x7FFFFFFF;
// Limit on a type name: in index() a longer name is an error, while readHeader just stops scanning
// the name there.
constexpr size_t kMaxTypeNameLength = 128;
// Cap on the number of distinct type names index() will intern.
constexpr size_t kMaxTypeNames = 100000;

// The underscore counts as a letter so that names such as FILE_SCHEMA scan as one word.
bool isAlpha(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_'; }
bool isDigit(char c) { return c >= '0' && c <= '9'; }
bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f' || c == '\v'; }
// ASCII-only upper-casing; every other byte, including UTF-8 ones, passes unchanged.
char upper(char c) { return c >= 'a' && c <= 'z' ? char(c - 32) : c; }

// Value of one hex digit in either case, or -1 when the character is not one; decodeString uses -1
// to reject a group. For example, 'c' gives 12.
int hexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return -1;
}

// A byte of the upper half of an ISO 8859 page as a character; pages other than 1 (Latin) and
// 5 (Cyrillic) are read as Latin.
char32_t fromCodePage(char page, unsigned char byte)
{
    // On page E, bytes from 0xA1 are shifted by a fixed offset except for three single cases; for
    // example, 0xE1 gives 0x0360 + 0xE1 = 0x0441. Below 0xA1, and on every other page, the byte is
    // its own code point.
    if (page == 'E' && byte >= 0xA1) {
        if (byte == 0xAD)
            return 0x00AD;
        if (byte == 0xF0)
            return 0x2116;
        if (byte == 0xFD)
            return 0x00A7;
        return char32_t(0x0360 + byte);
    }
    return byte;
}

void appendCode(QString &out, char32_t code)
{
    // Zero, values beyond the Unicode range and surrogate code points all become U+FFFD, so an
    // escape never puts a NUL or a broken UTF-16 sequence into the result.
    if (code == 0 || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF))
        code = 0xFFFD;
    out.append(QString::fromUcs4(&code, 1));
}

}   // namespace

// The line is counted from the start of the buffer on each call, a cost paid only on failure;
// callers rely on this never returning.
void StepFile::fail(std::int64_t at, const QString &what) const
{
    throw BimError(QStringLiteral("Ошибка в файле IFC в строке %1: %2").arg(lineOf(at)).arg(what));
}

int StepFile::lineOf(std::int64_t offset) const
{
    offset = std::clamp<std::int64_t>(offset, 0, m_size);
    return int(std::count(m_data, m_data + offset, '\n')) + 1;
}

std::int64_t StepFile::skipBlank(std::int64_t p) const
{
    for (;;) {
        while (p < m_size && isBlank(m_data[p]))
            ++p;
        // Comments may follow blanks and blanks may follow comments, hence the loop. An unclosed
        // comment is an error rather than a silent end of the file.
        if (p + 1 < m_size && m_data[p] == '/' && m_data[p + 1] == '*') {
            const char *close = nullptr;
            for (std::int64_t q = p + 2; q + 1 < m_size; ++q)
                if (m_data[q] == '*' && m_data[q + 1] == '/') {
                    close = m_data + q;
                    break;
                }
            if (!close)
                fail(p, QStringLiteral("комментарий не закрыт"));
            p = (close - m_data) + 2;
            continue;
        }
        return p;
    }
}

bool StepFile::keywordAt(std::int64_t p, const char *word) const
{
    // Compares by upper-casing the file's bytes, so word must be given in upper case. It tests a
    // prefix only and does not look at what follows the word.
    const std::int64_t n = std::int64_t(std::strlen(word));
    if (p + n > m_size)
        return false;
    for (std::int64_t i = 0; i < n; ++i)
        if (upper(m_data[p + i]) != word[i])
            return false;
    return true;
}

// From the '(' at p to just past its ')': strings, binaries and comments skipped, depth bounded.
std::int64_t StepFile::scanList(std::int64_t p, std::uint32_t id) const
{
    // start is kept so the end-of-file message points at the list's opening.
    const std::int64_t start = p;
    int depth = 0;
    while (p < m_size) {
        const char c = m_data[p];
        // Depth counts only parentheses outside strings, binaries and comments, so the ')' inside
        // 'a)b' does not close a list.
        if (c == '(') {
            if (++depth > kMaxStepDepth)
                fail(p, QStringLiteral("списки в записи #%1 вложены глубже %2 уровней").arg(id).arg(kMaxStepDepth));
            ++p;
        } else if (c == ')') {
            ++p;
            if (--depth == 0)
                return p;
        } else if (c == '\'') {
            const void *close = nullptr;
            std::int64_t q = p + 1;
            for (;;) {
                // memchr finds the next apostrophe; a doubled one is stepped over and the search
                // resumes after it, so 'it''s' scans as one string.
                close = std::memchr(m_data + q, '\'', size_t(m_size - q));
                if (!close)
                    fail(p, QStringLiteral("строка в записи #%1 не закрыта").arg(id));
                q = static_cast<const char *>(close) - m_data + 1;
                if (q < m_size && m_data[q] == '\'') {   // '' is an apostrophe inside the string
                    ++q;
                    continue;
                }
                break;
            }
            p = q;
        } else if (c == '"') {
            // Binary values hold no escapes, so the next double quote ends them.
            const void *close = std::memchr(m_data + p + 1, '"', size_t(m_size - p - 1));
            if (!close)
                fail(p, QStringLiteral("двоичное значение в записи #%1 не закрыто").arg(id));
            p = static_cast<const char *>(close) - m_data + 1;
        } else if (c == '/' && p + 1 < m_size && m_data[p + 1] == '*') {
            // skipBlank fails here too if the comment is never closed.
            p = skipBlank(p);
        } else if (c == ';') {
            // A ';' outside any string means the list was left open, so the scan stops at this
            // record instead of running on into the next one.
            fail(p, QStringLiteral("список в записи #%1 не закрыт").arg(id));
        } else {
            ++p;
        }
    }
    fail(start, QStringLiteral("файл обрывается внутри записи #%1").arg(id));
}

std::int64_t StepFile::readHeader(std::int64_t p)
{
    p = skipBlank(p);
    if (!keywordAt(p, "HEADER"))
        fail(p, QStringLiteral("нет раздела HEADER"));
    // 6 is the length of HEADER; the same pattern uses 6 for ENDSEC, 12 for ISO-10303-21 and 4 for
    // DATA.
    p = skipBlank(p + 6);
    if (p >= m_size || m_data[p] != ';')
        fail(p, QStringLiteral("нет ';' после HEADER"));
    ++p;
    for (;;) {
        p = skipBlank(p);
        if (p >= m_size)
            fail(p, QStringLiteral("файл обрывается в заголовке"));
        if (keywordAt(p, "ENDSEC")) {
            p = skipBlank(p + 6);
            if (p >= m_size || m_data[p] != ';')
                fail(p, QStringLiteral("нет ';' после ENDSEC"));
            return p + 1;
        }
        const std::int64_t nameStart = p;
        // The name is not upper-cased here; keywordAt does that for the one comparison needed.
        while (p < m_size && (isAlpha(m_data[p]) || isDigit(m_data[p])) &&
               p - nameStart < std::int64_t(kMaxTypeNameLength))
            ++p;
        if (p == nameStart)
            fail(p, QStringLiteral("ошибка в заголовке"));
        // The exact length check keeps a longer name that merely starts with FILE_SCHEMA from
        // matching.
        const bool schema = p - nameStart == 11 && keywordAt(nameStart, "FILE_SCHEMA");
        p = skipBlank(p);
        if (p >= m_size || m_data[p] != '(')
            fail(p, QStringLiteral("ошибка в заголовке"));
        const std::int64_t listStart = p;
        // Header lists are only skipped, with id 0 in messages; FILE_SCHEMA is the one that gets
        // decoded.
        p = scanList(p, 0);
        if (schema) {
            // A temporary Entry of type 0, not kComplex, lets attributes() decode the list. For
            // FILE_SCHEMA(('IFC4')) the first attribute is a list whose first item is the string
            // IFC4, which is stored trimmed and upper-cased. Only the first such string is kept.
            for (const StepValue &v : attributes(Entry{0, 0, std::uint32_t(listStart), std::uint32_t(p)}))
                if (v.isList() && !v.items.empty() && v.items[0].kind == StepValue::String) {
                    m_schema = v.items[0].text.trimmed().toUpper();
                    break;
                }
        }
        p = skipBlank(p);
        if (p >= m_size || m_data[p] != ';')
            fail(p, QStringLiteral("нет ';' в заголовке"));
        ++p;
    }
}

void StepFile::index()
{
    // Refused up front because Entry stores offsets in 32 bits, which cannot hold positions beyond
    // kMaxSize.
    if (m_size > kMaxSize)
        throw BimError(QStringLiteral("Файл IFC слишком велик"));
    // About one entry per 8 bytes is reserved, capped at kMaxInstances; for example, an
    // 80,000,000-byte file reserves 10,000,016 entries.
    m_entries.reserve(std::min<size_t>(size_t(m_size / 8) + 16, kMaxInstances));   // address space only until used
    std::int64_t p = 0;
    // A leading UTF-8 byte-order mark is skipped.
    if (m_size >= 3 && std::memcmp(m_data, "\xEF\xBB\xBF", 3) == 0)
        p = 3;
    p = skipBlank(p);
    if (!keywordAt(p, "ISO-10303-21"))
        throw BimError(QStringLiteral("Файл не является моделью IFC: нет заголовка ISO-10303-21"));
    p = skipBlank(p + 12);
    if (p >= m_size || m_data[p] != ';')
        fail(p, QStringLiteral("нет ';' после ISO-10303-21"));
    p = readHeader(p + 1);

    // sorted stays true while ids only rise, so a file already in id order is not sorted again.
    bool sorted = true;
    // inData switches between expecting DATA or END-ISO-10303-21 and expecting instances or
    // ENDSEC. This lets a file hold several DATA sections, and the end keyword is accepted only
    // outside them.
    bool inData = false;
    for (;;) {
        p = skipBlank(p);
        if (p >= m_size)
            fail(p, QStringLiteral("файл обрывается: нет END-ISO-10303-21 (файл не дописан или обрезан)"));
        if (!inData) {
            if (keywordAt(p, "END-ISO-10303-21"))
                break;
            if (!keywordAt(p, "DATA"))
                fail(p, QStringLiteral("нет раздела DATA"));
            p = skipBlank(p + 4);
            if (p < m_size && m_data[p] == '(')   // the named data sections of the third edition
                p = skipBlank(scanList(p, 0));
            if (p >= m_size || m_data[p] != ';')
                fail(p, QStringLiteral("нет ';' после DATA"));
            ++p;
            inData = true;
            continue;
        }
        if (keywordAt(p, "ENDSEC")) {
            p = skipBlank(p + 6);
            if (p >= m_size || m_data[p] != ';')
                fail(p, QStringLiteral("нет ';' после ENDSEC"));
            ++p;
            inData = false;
            continue;
        }
        const std::int64_t at = p;
        if (m_data[p] != '#')
            fail(p, QStringLiteral("ожидалась запись вида #N=..."));
        ++p;
        std::int64_t id = 0;
        const std::int64_t digits = p;
        // Checking after each digit keeps id within range however many digits follow. Leading
        // zeros are accepted, so #007 is id 7.
        while (p < m_size && isDigit(m_data[p])) {
            id = id * 10 + (m_data[p] - '0');
            if (id > kMaxId)
                fail(at, QStringLiteral("номер записи больше %1").arg(kMaxId));
            ++p;
        }
        // A bare '#' and #0 are both refused, so ids start at 1.
        if (p == digits || id == 0)
            fail(at, QStringLiteral("ошибка в номере записи"));
        p = skipBlank(p);
        if (p >= m_size || m_data[p] != '=')
            fail(p, QStringLiteral("нет '=' после #%1").arg(id));
        p = skipBlank(p + 1);
        Entry e;
        e.id = std::uint32_t(id);
        // An instance of several types, as in #5=(A()B()), is stored as kComplex with the whole
        // outer list as its range; attributes() returns nothing for it.
        if (p < m_size && m_data[p] == '(') {
            e.type = kComplex;
            e.begin = std::uint32_t(p);
            p = scanList(p, e.id);
        } else {
            std::string name;
            // Type names are upper-cased as they are read, so IfcWall and IFCWALL share one code.
            while (p < m_size && (isAlpha(m_data[p]) || isDigit(m_data[p]))) {
                if (name.size() >= kMaxTypeNameLength)
                    fail(at, QStringLiteral("имя типа записи #%1 длиннее %2 знаков").arg(id).arg(kMaxTypeNameLength));
                name.push_back(upper(m_data[p++]));
            }
            if (name.empty())
                fail(p, QStringLiteral("нет типа записи #%1").arg(id));
            // Each new name gets the next index of m_typeNames, which keeps both containers in
            // step: m_typeNames[code] is the name and m_typeCodes[name] is the code.
            auto it = m_typeCodes.find(name);
            if (it == m_typeCodes.end()) {
                if (m_typeNames.size() >= kMaxTypeNames)
                    fail(at, QStringLiteral("слишком много разных типов записей"));
                it = m_typeCodes.emplace(name, std::uint32_t(m_typeNames.size())).first;
                m_typeNames.push_back(name);
            }
            e.type = it->second;
            p = skipBlank(p);
            if (p >= m_size || m_data[p] != '(')
                fail(p, QStringLiteral("нет списка атрибутов записи #%1").arg(id));
            e.begin = std::uint32_t(p);
            p = scanList(p, e.id);
        }
        e.end = std::uint32_t(p);
        p = skipBlank(p);
        if (p >= m_size)
            fail(at, QStringLiteral("файл обрывается после записи #%1").arg(id));
        if (m_data[p] != ';')
            fail(p, QStringLiteral("нет ';' после записи #%1").arg(id));
        ++p;
        if (m_entries.size() >= kMaxInstances)
            fail(at, QStringLiteral("в файле больше %1 записей").arg(kMaxInstances));
        // Equal ids also clear sorted, so a repeat is always caught by the check after the sort.
        if (!m_entries.empty() && m_entries.back().id >= e.id)
            sorted = false;
        m_entries.push_back(e);
    }
    if (!sorted) {
        std::sort(m_entries.begin(), m_entries.end(), [](const Entry &a, const Entry &b) { return a.id < b.id; });
    }
    // After sorting, a repeated id sits next to its twin, so one pass finds it; the message points
    // at the list of one of the two.
    for (size_t i = 1; i < m_entries.size(); ++i)
        if (m_entries[i].id == m_entries[i - 1].id)
            fail(m_entries[i].begin, QStringLiteral("запись #%1 встречается дважды").arg(m_entries[i].id));
}

const StepFile::Entry *StepFile::find(std::uint32_t id) const
{
    // Binary search over the ids that index() sorted; an id not in the file gives nullptr.
    const auto it = std::lower_bound(m_entries.begin(), m_entries.end(), id,
                                     [](const Entry &e, std::uint32_t v) { return e.id < v; });
    return it != m_entries.end() && it->id == id ? &*it : nullptr;
}

const std::string &StepFile::typeName(std::uint32_t type) const
{
    // Out-of-range codes, kComplex among them, give an empty name instead of failing.
    static const std::string none;
    return type < m_typeNames.size() ? m_typeNames[type] : none;
}

std::uint32_t StepFile::typeCode(const std::string &upperName) const
{
    const auto it = m_typeCodes.find(upperName);
    return it == m_typeCodes.end() ? kComplex : it->second;
}

QString StepFile::decodeString(const char *begin, const char *end)
{
    QString out;
    QByteArray raw;   // bytes as written (ASCII and UTF-8), decoded at each escape
    // Raw bytes are flushed before each escape's output, so decoded escapes stay after the text
    // that came before them.
    auto flush = [&] {
        if (!raw.isEmpty()) {
            out += QString::fromUtf8(raw);
            raw.clear();
        }
    };
    char page = 'A';
    const char *p = begin;
    while (p < end) {
        const char c = *p;
        // A doubled apostrophe or a doubled backslash stands for one of itself.
        if (c == '\'' && p + 1 < end && p[1] == '\'') {
            raw += '\'';
            p += 2;
        } else if (c == '\\' && p + 1 < end && p[1] == '\\') {
            raw += '\\';
            p += 2;
        } else if (c == '\\' && p + 3 < end && p[1] == 'S' && p[2] == '\\') {
            flush();
            appendCode(out, fromCodePage(page, static_cast<unsigned char>(p[3] | 0x80)));
            p += 4;
        } else if (c == '\\' && p + 3 < end && p[1] == 'P' && p[3] == '\\' && p[2] >= 'A' && p[2] <= 'I') {
            page = p[2];
            p += 4;
        } else if (c == '\\' && p + 4 < end && p[1] == 'X' && p[2] == '\\' && hexValue(p[3]) >= 0 &&
                   hexValue(p[4]) >= 0) {
            flush();
            appendCode(out, char32_t(hexValue(p[3]) * 16 + hexValue(p[4])));
            p += 5;
        } else if (c == '\\' && p + 3 < end && p[1] == 'X' && (p[2] == '2' || p[2] == '4') && p[3] == '\\') {
            flush();
            const int width = p[2] == '2' ? 4 : 8;
            const char *q = p + 4;
            std::u16string units;
            // Groups are read until a backslash, until too few characters remain, or until a group
            // contains a non-hex digit.
            while (q + width <= end && *q != '\\') {
                std::uint32_t v = 0;
                bool ok = true;
                for (int i = 0; i < width; ++i) {
                    const int h = hexValue(q[i]);
                    ok = ok && h >= 0;
                    v = v * 16 + std::uint32_t(std::max(h, 0));
                }
                if (!ok)
                    break;
                // Four-digit units are collected first so that a surrogate pair split over two
                // groups joins into one character. Eight-digit values go through appendCode one at
                // a time, after any pending units.
                if (width == 4) {
                    units.push_back(char16_t(v));
                } else {
                    flush();
                    out += QString::fromUtf16(units.data(), qsizetype(units.size()));
                    units.clear();
                    appendCode(out, char32_t(v));
                }
                q += width;
            }
            out += QString::fromUtf16(units.data(), qsizetype(units.size()));
            // up to the closing \X0\; a broken group before it is dropped
            const char *close = std::search(q, end, "\\X0\\", "\\X0\\" + 4);
            // Without a closing \X0\, decoding resumes where the groups stopped, so the rest is
            // read as ordinary text.
            p = close == end ? q : close + 4;
        } else {
            raw += c;
            ++p;
        }
    }
    flush();
    // a surrogate of \X2\ without its partner is no character
    for (qsizetype i = 0; i < out.size(); ++i) {
        if (out.at(i).isHighSurrogate() && i + 1 < out.size() && out.at(i + 1).isLowSurrogate())
            ++i;
        else if (out.at(i).isSurrogate())
            out[i] = QChar(0xFFFD);
    }
    return out;
}

std::vector<StepValue> StepFile::attributes(const Entry &e) const
{
    // p walks the entry's range; index() has already checked it for balanced lists and closed
    // strings, binaries and comments.
    const char *p = m_data + e.begin;
    const char *const end = m_data + e.end;
    auto bad = [&](const char *at) { fail(at - m_data, QStringLiteral("неверное значение в записи #%1").arg(e.id)); };
    // Unlike skipBlank, an unclosed comment here just ends at the range's end, because index()
    // already refused any such comment inside a list.
    auto blank = [&] {
        for (;;) {
            while (p < end && isBlank(*p))
                ++p;
            if (p + 1 < end && p[0] == '/' && p[1] == '*') {
                const char *q = p + 2;
                while (q + 1 < end && !(q[0] == '*' && q[1] == '/'))
                    ++q;
                p = std::min(end, q + 2);
                continue;
            }
            return;
        }
    };
    // one value at p; depth bounded by the index
    size_t count = 0;
    auto value = [&](auto &self, int depth) -> StepValue {
        // The outer list is depth 0, and each list or typed value adds one level.
        if (depth > kMaxStepDepth + 1)
            bad(p);
        if (++count > kMaxValues)
            fail(e.begin, QStringLiteral("запись #%1 содержит больше %2 значений").arg(e.id).arg(kMaxValues));
        blank();
        StepValue v;
        if (p >= end)
            bad(p);
        const char c = *p;
        // $ leaves the default Null kind.
        if (c == '$') {
            ++p;
        } else if (c == '*') {
            v.kind = StepValue::Derived;
            ++p;
        } else if (c == '#') {
            ++p;
            std::int64_t id = 0;
            const char *digits = p;
            // The loop stops as soon as id exceeds kMaxId, so the value cannot overflow.
            while (p < end && isDigit(*p) && id <= kMaxId)
                id = id * 10 + (*p++ - '0');
            if (p == digits || id > kMaxId)
                bad(digits);
            v.kind = StepValue::Ref;
            v.ref = std::uint32_t(id);
        } else if (c == '\'') {
            const char *q = p + 1;
            for (;;) {
                while (q < end && *q != '\'')
                    ++q;
                if (q + 1 < end && q[1] == '\'') {
                    q += 2;
                    continue;
                }
                break;
            }
            // q reaching end means the closing apostrophe lies outside this range.
            if (q >= end)
                bad(p);
            v.kind = StepValue::String;
            v.text = decodeString(p + 1, q);
            p = q + 1;
        } else if (c == '"') {
            const char *q = p + 1;
            while (q < end && *q != '"')
                ++q;
            if (q >= end)
                bad(p);
            v.kind = StepValue::Binary;
            v.text = QString::fromLatin1(p + 1, qsizetype(q - p - 1));
            p = q + 1;
        } else if (c == '.') {
            const char *q = p + 1;
            while (q < end && (isAlpha(*q) || isDigit(*q)))
                ++q;
            // Only letters, digits and underscores may stand between the dots: .T. gives T and
            // .NOTDEFINED. gives NOTDEFINED.
            if (q >= end || *q != '.')
                bad(p);
            v.kind = StepValue::Enum;
            v.text = QString::fromLatin1(p + 1, qsizetype(q - p - 1)).toUpper();
            p = q + 1;
        } else if (c == '(') {
            ++p;
            v.kind = StepValue::List;
            blank();
            // An empty () gives a List with no items.
            if (p < end && *p == ')') {
                ++p;
            } else {
                for (;;) {
                    v.items.push_back(self(self, depth + 1));
                    blank();
                    if (p < end && *p == ',') {
                        ++p;
                        continue;
                    }
                    if (p < end && *p == ')') {
                        ++p;
                        break;
                    }
                    // After an item, anything other than ',' or ')' is malformed.
                    bad(p);
                }
            }
        } else if (c == '+' || c == '-' || isDigit(c)) {
            const char *q = p;
            // from_chars does not take a leading '+', so it is stepped over; a '-' is left for
            // from_chars to read.
            if (*q == '+')
                ++q;
            double d = 0;
            const auto r = std::from_chars(q, end, d, std::chars_format::general);
            // A value out of double range, such as 1E999, also ends here, because from_chars
            // reports it as an error.
            if (r.ec != std::errc() || r.ptr == q) {
                // "1." is a real of the standard that from_chars reads as far as "1"
                bad(p);
            }
            const char *after = r.ptr;
            // The kind follows the written form, not the value: 42 is Integer, while 42.0 and 4E1
            // are Real.
            bool real = std::find_if(q, after, [](char x) { return x == '.' || x == 'E' || x == 'e'; }) != after;
            // When from_chars stops just before a '.', the dot is taken as the end of a real, and
            // a following exponent is applied by hand: with d = 2 read from "2", ".E3" multiplies
            // it by 10³ to give 2000.
            if (after < end && *after == '.') {   // "2." and "2.E3"
                real = true;
                ++after;
                if (after < end && (*after == 'E' || *after == 'e')) {
                    const char *x = after + 1;
                    int expSign = 1;
                    if (x < end && (*x == '+' || *x == '-'))
                        expSign = *x++ == '-' ? -1 : 1;
                    int exponent = 0;
                    // Exponent digits stop adding up at 10000, which is enough for the product to
                    // overflow to infinity and be refused below.
                    while (x < end && isDigit(*x) && exponent < 10000)
                        exponent = exponent * 10 + (*x++ - '0');
                    d *= std::pow(10.0, expSign * exponent);
                    after = x;
                }
            }
            if (!std::isfinite(d))
                bad(p);
            v.kind = real ? StepValue::Real : StepValue::Integer;
            v.number = d;
            p = after;
        } else if (isAlpha(c)) {
            const char *q = p;
            while (q < end && (isAlpha(*q) || isDigit(*q)))
                ++q;
            v.kind = StepValue::Typed;
            // A typed value holds exactly one value or none; IFCLENGTHMEASURE(2.5) gives the text
            // IFCLENGTHMEASURE with one Real item.
            v.text = QString::fromLatin1(p, qsizetype(q - p)).toUpper();
            p = q;
            blank();
            if (p >= end || *p != '(')
                bad(p);
            ++p;
            blank();
            if (p < end && *p == ')') {
                ++p;
            } else {
                v.items.push_back(self(self, depth + 1));
                blank();
                if (p >= end || *p != ')')
                    bad(p);
                ++p;
            }
        } else {
            bad(p);
        }
        return v;
    };
    // Complex instances are not decoded, so callers get an empty vector.
    if (e.type == kComplex)
        return {};
    // The range starts at '(', so the top value must be a list, and its items are the attributes.
    const StepValue list = value(value, 0);
    if (list.kind != StepValue::List)
        bad(m_data + e.begin);
    return list.items;
}

}   // namespace kelvara
