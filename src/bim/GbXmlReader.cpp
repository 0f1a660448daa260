/*
 * Reads a gbXML model from a device into a BuildingModel in SI units. ModelFeed pulls the bytes a
 * piece at a time and scans each piece for limits of nesting, tag length, attribute count and run
 * length before the bytes reach QXmlStreamReader. Reader asks the feed for a new piece whenever
 * the XML reader runs short of data. It walks the tokens with a stack of element names and fills
 * one open storey, space, surface, opening, construction, window type, layer or material,
 * converting values with the model's unit factors. Each of these goes into the model at its end
 * tag. DTDs, entity references, a root other than gbXML, unknown model units and counts past the
 * limits throw BimError; the feed's refusals surface at the next piece it is asked for.
 */
#include "bim/GbXmlReader.h"

#include "platform/EchoText.h"
#include "platform/XmlErrorText.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QStringDecoder>
#include <QXmlStreamReader>

#include <algorithm>
#include <cmath>
#include <optional>
#include <vector>

namespace kelvara {

// Metres per unit of a gbXML lengthUnit name, matched exactly; an unknown name gives nothing. For
// example, 10 Feet × 0.3048 gives 3.048 m.
std::optional<double> lengthUnitFactor(const QString &unit)
{
    static const QHash<QString, double> factors{
        {QStringLiteral("Feet"), 0.3048},      {QStringLiteral("Inches"), 0.0254},
        {QStringLiteral("Meters"), 1.0},       {QStringLiteral("Millimeters"), 0.001},
        {QStringLiteral("Centimeters"), 0.01}, {QStringLiteral("Kilometers"), 1000.0},
        {QStringLiteral("Miles"), 1609.344},   {QStringLiteral("Yards"), 0.9144},
    };
    const auto it = factors.constFind(unit);
    return it == factors.cend() ? std::nullopt : std::optional<double>(*it);
}

// Square metres per areaUnit. Each factor is the square of the matching length factor: SquareFeet
// is 0.3048² = 0.09290304, so 100 ft² gives 9.29 m².
std::optional<double> areaUnitFactor(const QString &unit)
{
    static const QHash<QString, double> factors{
        {QStringLiteral("SquareFeet"), 0.09290304},      {QStringLiteral("SquareInches"), 0.00064516},
        {QStringLiteral("SquareMeters"), 1.0},           {QStringLiteral("SquareMillimeters"), 1e-6},
        {QStringLiteral("SquareCentimeters"), 1e-4},     {QStringLiteral("SquareKilometers"), 1e6},
        {QStringLiteral("SquareMiles"), 2589988.110336}, {QStringLiteral("SquareYards"), 0.83612736},
    };
    const auto it = factors.constFind(unit);
    return it == factors.cend() ? std::nullopt : std::optional<double>(*it);
}

// Whether a file head starts, after an optional byte-order mark and XML blanks, with '<'. An empty
// head or one of blanks only gives false.
bool looksLikeXml(const QByteArray &head)
{
    // UTF-16 with its byte-order mark: '<' is 3C 00 or 00 3C
    if (head.startsWith("\xFF\xFE") || head.startsWith("\xFE\xFF")) {
        // The head is decoded to text and re-encoded as UTF-8, so the second call checks the same
        // characters in one-byte units.
        QStringDecoder utf16(QStringConverter::Utf16);   // the mark tells the byte order
        return looksLikeXml(QString(utf16(head)).toUtf8());
    }
    int i = head.startsWith("\xEF\xBB\xBF") ? 3 : 0;
    // Only the four XML whitespace characters are skipped; any other byte before '<' means the
    // head is not XML.
    while (i < head.size() && (head[i] == ' ' || head[i] == '\t' || head[i] == '\r' || head[i] == '\n'))
        ++i;
    return i < head.size() && head[i] == '<';
}

// Replaces each C0/C1 control character, line or paragraph separator, noncharacter and lone
// surrogate by a blank. Only when something was replaced is the result simplified (trimmed, with
// runs of whitespace made one blank); text needing no replacement comes back unchanged, double
// blanks included. `changed` may be null.
QString cleanModelName(const QString &text, bool *changed)
{
    QString out = text;
    bool any = false;
    for (qsizetype i = 0; i < out.size(); ++i) {
        const QChar c = out.at(i);
        // A valid surrogate pair is judged as one code point. A noncharacter beyond the basic
        // plane becomes a single blank in place of both halves; otherwise the low half is skipped
        // over.
        if (c.isHighSurrogate() && i + 1 < out.size() && out.at(i + 1).isLowSurrogate()) {
            if (QChar::isNonCharacter(QChar::surrogateToUcs4(c, out.at(i + 1)))) {
                out.replace(i, 2, QStringLiteral(" "));
                any = true;
            } else {
                ++i;
            }
            continue;
        }
        // A tab is Other_Control and is replaced here. A lone surrogate, high or low, reaches this
        // check because the pair test above failed.
        const QChar::Category cat = c.category();
        if (c.isSurrogate() || c.isNonCharacter() || cat == QChar::Other_Control || cat == QChar::Separator_Line ||
            cat == QChar::Separator_Paragraph) {
            out[i] = QLatin1Char(' ');
            any = true;
        }
    }
    if (changed)
        *changed = any;
    return any ? out.simplified() : out;
}

namespace {

// U-value units of gbXML to W/(m²·°C).
std::optional<double> uValueFactor(const QString &unit)
{
    // An absent unit counts as SI. Btu/(h·ft²·°F) values are scaled by 5.678263, so 0.35 becomes
    // about 1.987 W/(m²·°C); any other unit gives nothing.
    if (unit.isEmpty() || unit == u"WPerSquareMeterK" || unit == u"WPerSquareMeterC")
        return 1.0;
    if (unit == u"BtuPerHourSquareFtF")
        return 5.678263;
    return std::nullopt;
}

// Power per floor area units of gbXML to W/m²; nothing for an unknown unit.
std::optional<double> powerPerAreaFactor(const QString &unit)
{
    if (unit.isEmpty() || unit == u"WattPerSquareMeter")
        return 1.0;
    // One watt per square foot is 1 / 0.09290304 ≈ 10.764 W/m².
    if (unit == u"WattPerSquareFoot")
        return 1.0 / 0.09290304;
    return std::nullopt;
}

// Density units of gbXML to kg/m³.
std::optional<double> densityFactor(const QString &unit)
{
    if (unit.isEmpty() || unit == u"KgPerCubicM")
        return 1.0;
    // For example, 100 lb/ft³ × 16.01846337 gives about 1601.8 kg/m³.
    if (unit == u"LbsPerCubicF")
        return 16.01846337;
    return std::nullopt;
}

// Keeps whole characters: a cut never leaves half of a character beyond the basic plane.
QString cutToChars(const QString &text, qsizetype limit)
{
    // The result may be one unit shorter than the limit. With a limit of 3, a text of "ab" plus
    // one character beyond the basic plane (four units) becomes "ab", because the third unit is a
    // high surrogate.
    if (text.size() <= limit)
        return text;
    QString cut = text.left(limit);
    if (!cut.isEmpty() && cut.back().isHighSurrogate())
        cut.chop(1);
    return cut;
}

// A value of the model as a message or the log shows it: one line of at most 60 characters.
QString shown(const QString &value)
{
    const QString line = escapeControlCharacters(value);
    // A line of 60 units or fewer is kept whole; a longer one keeps 59 units, or 58 after
    // cutToChars, and then an ellipsis.
    return line.size() <= 60 ? line : cutToChars(line, 59) + QChar(0x2026);
}

// The bytes of a model on their way to the XML reader, a piece at a time. Each piece is scanned
// first, in the code units of the file's encoding (bytes of UTF-8 and the 8-bit encodings, 16-bit
// units of UTF-16, 32-bit ones of UTF-32), for what would cost the reader time or memory beyond
// bounds: nesting deeper than kMaxModelDepth, a tag longer than kMaxModelTagChars or with more
// than kMaxModelAttributes attributes (the reader's check of attributes is quadratic) refuse the
// model; a text, comment, CDATA or processing instruction longer than kMaxModelRunChars is cut
// there (at a character boundary, outside a reference, and closed as the XML requires), so the
// reader never holds a huge value. A refusal comes after the bytes before the offending tag were
// given, so a syntax error the reader finds earlier is told first. The lines cut out are counted,
// so the reader's line numbers can be told as the file's.
class ModelFeed {
public:
    ModelFeed(QIODevice &device, ImportControl *control) : m_device(device), m_control(control)
    {
        // The total is stored only for a device with a known size; a sequential device has none.
        if (m_control && !device.isSequential())
            m_control->total.store(device.size(), std::memory_order_relaxed);
    }

    // A refusal that is still waiting keeps the feed from ending, so the Reader asks for one more
    // piece and next() throws it.
    bool atEnd() const { return m_end && !m_pending; }

    // The next piece for the XML reader (may be empty); throws BimError at a limit.
    QByteArray next()
    {
        // The limit was found while scanning the previous piece. The bytes kept before it have
        // already gone to the XML reader, which may report its own error first.
        if (m_pending)
            throw BimError(*m_pending);
        if (m_control)
            m_control->check();
        // Bytes held back from the previous piece (an incomplete unit or a head too short to
        // detect) come first.
        QByteArray in = m_carry;
        m_carry.clear();
        const qsizetype had = in.size();
        in.resize(had + kPiece);
        const qint64 n = m_device.read(in.data() + had, kPiece);
        in.resize(had + std::max<qint64>(0, n));
        // A read error (-1) is taken as the end of the device, just like 0.
        if (n <= 0)
            m_end = true;
        m_done += std::max<qint64>(0, n);
        if (m_control)
            m_control->done.store(m_done, std::memory_order_relaxed);
        // The unit width is detected once, from a head of at least four bytes, or from whatever
        // the whole file holds if it is shorter.
        if (m_width == 0) {
            if (in.size() < 4 && !m_end) {
                m_carry = in;
                return {};
            }
            detectWidth(in);
        }
        // the units of a piece are whole; a tail shorter than a unit waits for the next piece
        const qsizetype whole = in.size() - in.size() % m_width;
        if (!m_end) {
            m_carry = in.mid(whole);
            in.truncate(whole);
        }
        return scan(in, whole);
    }

    // The line of the file of a line the XML reader counted in what it was given.
    qint64 fileLine(qint64 fedLine) const
    {
        auto it = std::upper_bound(m_cutLines.begin(), m_cutLines.end(), fedLine,
                                   [](qint64 line, const std::pair<qint64, qint64> &cut) { return line < cut.first; });
        return it == m_cutLines.begin() ? fedLine : fedLine + std::prev(it)->second;
    }

private:
    // 256 KiB divides evenly by 1, 2 and 4, so a full read never leaves a partial unit by itself.
    static constexpr qsizetype kPiece = 256 * 1024;   // a multiple of every unit width

    // Lt follows '<' and Bang follows "<!". Markup is any "<!" form other than a comment, CDATA or
    // DOCTYPE, which passes to the XML reader for it to judge.
    enum class State { Text, Lt, Bang, StartTag, EndTag, Markup, Comment, CData, Pi };

    void detectWidth(const QByteArray &head)
    {
        m_width = 1;
        // The '<' the document is expected to start with lets the BOM-less UTF-16 and UTF-32 forms
        // be recognised. Every other encoding, UTF-8 included, is scanned in single bytes.
        const auto encoding = QStringConverter::encodingForData(head, u'<');
        if (!encoding)
            return;
        switch (*encoding) {
        case QStringConverter::Utf16LE:
            m_width = 2;
            break;
        case QStringConverter::Utf16BE:
            m_width = 2;
            m_bigEndian = true;
            break;
        case QStringConverter::Utf32LE:
            m_width = 4;
            break;
        case QStringConverter::Utf32BE:
            m_width = 4;
            m_bigEndian = true;
            break;
        default:
            break;
        }
    }

    // Assembles one code unit from m_width bytes in the file's byte order, for example bytes 3C 00
    // of UTF-16LE as '<'.
    char32_t unitAt(const char *p) const
    {
        const auto b = [p](int i) { return char32_t(static_cast<unsigned char>(p[i])); };
        switch (m_width) {
        case 1:
            return b(0);
        case 2:
            return m_bigEndian ? (b(0) << 8 | b(1)) : (b(1) << 8 | b(0));
        default:
            return m_bigEndian ? (b(0) << 24 | b(1) << 16 | b(2) << 8 | b(3))
                               : (b(3) << 24 | b(2) << 16 | b(1) << 8 | b(0));
        }
    }

    // Writes ASCII text in the file's encoding, padding each byte with zeros on the side of its
    // byte order: '-' in UTF-16LE becomes 2D 00.
    void appendUnits(QByteArray &out, const char *ascii) const
    {
        for (const char *c = ascii; *c; ++c) {
            if (m_bigEndian)
                out.append(m_width - 1, '\0');
            out.append(*c);
            if (!m_bigEndian)
                out.append(m_width - 1, '\0');
        }
    }

    // Whether a run may be cut before unit `u`: not inside a character of several units.
    bool cutsBetweenCharacters(char32_t u) const
    {
        // In UTF-8 a cut may not fall before a continuation byte (10xxxxxx) unless three
        // continuations have already passed, since no valid character continues beyond that. In
        // UTF-16 a cut may not fall before a low surrogate. In UTF-32 any unit is a whole
        // character.
        if (m_width == 1)
            return (u & 0xC0) != 0x80 || m_continuations >= 3;
        if (m_width == 2)
            return u < 0xDC00 || u > 0xDFFF;
        return true;
    }

    // The element name for a message, decoded from the at most 64 units nameUnit kept. In UTF-16
    // the surrogate halves are appended one by one and join into their character.
    QString tagName() const
    {
        QString name;
        if (m_width == 1) {
            name = QString::fromUtf8(m_name);
        } else {
            for (qsizetype i = 0; i + m_width <= m_name.size(); i += m_width) {
                const char32_t u = unitAt(m_name.constData() + i);
                name += m_width == 2 ? QString(QChar(char16_t(u))) : QString::fromUcs4(&u, 1);
            }
        }
        return shown(name);
    }

    static bool isBlank(char32_t u) { return u == ' ' || u == '\t' || u == '\r' || u == '\n'; }

    // Walks the units of the first `size` bytes, tracking where each one stands in the markup, and
    // leaves out the bytes of dropped units. keptFrom is -1 while units are being dropped. When
    // nothing is dropped the input itself is returned.
    QByteArray scan(const QByteArray &in, qsizetype size)
    {
        QByteArray out;
        qsizetype keptFrom = 0;   // start of the bytes kept since the last cut
        const char *data = in.constData();
        auto keepUpTo = [&](qsizetype i) {
            if (keptFrom >= 0 && i > keptFrom)
                out.append(data + keptFrom, i - keptFrom);
        };
        for (qsizetype i = 0; i < size; i += m_width) {
            const char32_t u = unitAt(data + i);
            bool drop = false;
            switch (m_state) {
            case State::Text:
                // '<' always ends a text run, a dropped one too, because beginTag clears
                // m_dropping; only the text up to the next tag is lost.
                if (u == '<') {
                    beginTag();
                    m_state = State::Lt;
                    break;
                }
                if (m_dropping) {
                    drop = true;
                    break;
                }
                // A run is never cut inside an entity or character reference such as "&amp;". A
                // reference counts as ended at ';' or after 32 units, so a stray '&' cannot hold
                // off the cut for the rest of the run.
                if (m_inReference) {
                    if (u == ';' || ++m_referenceLength > 32)
                        m_inReference = false;
                } else if (u == '&') {
                    m_inReference = true;
                    m_referenceLength = 0;
                }
                // m_run counts code units. The first unit past kMaxModelRunChars that lies outside
                // a reference and at a character boundary starts the drop, which lasts to the next
                // '<'.
                if (++m_run > kMaxModelRunChars && !m_inReference && cutsBetweenCharacters(u))
                    drop = m_dropping = true;
                break;
            case State::Lt:
                // Every unit of a tag is counted, including the '<' that beginTag counted first.
                if (!countTag())
                    return stop(out, keepUpTo, i);
                if (u == '/') {
                    m_state = State::EndTag;
                } else if (u == '!') {
                    m_state = State::Bang;
                    m_bang.clear();
                } else if (u == '?') {
                    startRun(State::Pi);
                } else {
                    m_state = State::StartTag;
                    m_nameOpen = true;
                    // Only a start tag's name is collected; an end tag's name is not needed for
                    // any message.
                    nameUnit(data + i, u);
                }
                break;
            case State::Bang: {
                if (!countTag())
                    return stop(out, keepUpTo, i);
                // Non-ASCII units become 0x7F so that they match none of the three kinds. Once the
                // collected text is no longer a prefix of any kind, the markup is passed on
                // unchanged.
                m_bang += char(u < 0x80 ? u : 0x7F);
                static const char *const kinds[] = {"--", "[CDATA[", "DOCTYPE"};
                bool prefix = false;
                for (const char *kind : kinds)
                    prefix = prefix || QByteArray(kind).startsWith(m_bang);
                if (m_bang == "--") {
                    startRun(State::Comment);
                } else if (m_bang == "[CDATA[") {
                    startRun(State::CData);
                } else if (m_bang == "DOCTYPE") {
                    m_pending =
                        QStringLiteral("Файл модели содержит описание типа документа (DTD); такие файлы не читаются");
                    // The units through the final 'E' go to the XML reader, and the refusal
                    // follows at the next piece.
                    return stop(out, keepUpTo, i + m_width);
                } else if (!prefix) {
                    m_state = State::Markup;   // not XML: the reader says so
                }
                break;
            }
            case State::StartTag:
                if (!countTag())
                    return stop(out, keepUpTo, i);
                // Inside a quoted attribute value only the matching quote counts, so a '>', '=' or
                // '/' there is not taken as syntax.
                if (m_quote) {
                    if (u == m_quote)
                        m_quote = 0;
                    break;
                }
                if (m_nameOpen && (isBlank(u) || u == '/' || u == '>'))
                    m_nameOpen = false;
                if (m_nameOpen) {
                    nameUnit(data + i, u);
                } else if (u == '"' || u == '\'') {
                    m_quote = u;
                } else if (u == '=') {
                    if (++m_attributes > kMaxModelAttributes) {
                        m_pending =
                            QStringLiteral("Файл модели: у элемента <%1> в строке %2 больше %3 атрибутов; такие "
                                           "модели не импортируются")
                                .arg(tagName())
                                .arg(m_tagLine)
                                .arg(kMaxModelAttributes);
                        return stop(out, keepUpTo, i);
                    }
                } else if (u == '>') {
                    m_state = State::Text;
                    // At this point m_lastNonBlank holds the unit before '>'. If it is '/', the
                    // tag is an empty element ("<a/>") and does not deepen the nesting.
                    if (m_lastNonBlank != '/' && ++m_depth > kMaxModelDepth) {
                        m_pending = QStringLiteral("Файл модели: элементы вложены глубже %1 уровней (элемент <%2> в "
                                                   "строке %3); такие модели не импортируются")
                                        .arg(kMaxModelDepth)
                                        .arg(tagName())
                                        .arg(m_tagLine);
                        return stop(out, keepUpTo, i);
                    }
                    // The text after every start tag is a new run, counted from zero.
                    startRun(State::Text);
                }
                break;
            case State::EndTag:
            case State::Markup:
                if (!countTag())
                    return stop(out, keepUpTo, i);
                if (u == '>') {
                    // The depth never goes below zero, even when end tags outnumber start tags.
                    if (m_state == State::EndTag && m_depth > 0)
                        --m_depth;
                    startRun(State::Text);
                }
                break;
            // Comments, CDATA sections and processing instructions are not counted against the tag
            // length; only their run length is limited.
            case State::Comment:
            case State::CData:
            case State::Pi: {
                const char32_t last = m_state == State::Comment ? '-' : m_state == State::CData ? ']' : '?';
                // The run closes on "-->", "]]>" or "?>", recognised from the two units before
                // '>'. This check still runs while the run's content is being dropped.
                const bool closes = u == '>' && m_prev1 == last && (m_state == State::Pi || m_prev2 == last);
                if (closes) {
                    // The dropped part included the first units of the closing sequence, so the
                    // whole sequence is written in the file's encoding and keeping resumes after
                    // the '>'. `continue` skips the bookkeeping below because keptFrom is already
                    // set.
                    if (m_dropping) {
                        // the cut run is closed as it would have been
                        appendUnits(out, m_state == State::Comment ? "-->" : m_state == State::CData ? "]]>" : "?>");
                        keptFrom = i + m_width;
                        m_dropping = false;
                        m_state = State::Text;
                        startRun(State::Text);
                        lineOf(u, true);
                        continue;
                    }
                    startRun(State::Text);
                    break;
                }
                m_prev2 = m_prev1;
                m_prev1 = u;
                if (m_dropping)
                    drop = true;
                else if (++m_run > kMaxModelRunChars && m_prev2 != last && cutsBetweenCharacters(u))
                    drop = m_dropping = true;
                break;
            }
            }
            // Counts consecutive UTF-8 continuation bytes for cutsBetweenCharacters.
            if (m_width == 1 && !drop)
                m_continuations = (u & 0xC0) == 0x80 ? m_continuations + 1 : 0;
            // On the first dropped unit the bytes kept so far are appended and keeping stops; on
            // the first kept unit after that, keeping resumes from it.
            if (drop && keptFrom >= 0) {
                keepUpTo(i);
                keptFrom = -1;
            } else if (!drop && keptFrom < 0) {
                keptFrom = i;
            }
            lineOf(u, !drop);
        }
        // keptFrom is still 0 only when nothing was dropped, so the piece goes out as read, less
        // any trailing partial unit at the end of the file.
        if (keptFrom == 0)
            return size == in.size() ? in : in.left(size);
        if (keptFrom > 0)
            keepUpTo(size);
        return out;
    }

    // Ends the piece before unit `i`: what was kept up to there goes to the reader, the refusal
    // waiting in m_pending is told at the next piece.
    template <class KeepUpTo>
    QByteArray stop(QByteArray &out, KeepUpTo &keepUpTo, qsizetype i)
    {
        // Without another refusal waiting, a stop means the tag-length limit. The rest of the
        // piece is discarded, and the waiting refusal makes the next call throw.
        if (!m_pending)
            m_pending = QStringLiteral("Файл модели: тег <%1> в строке %2 длиннее %3 знаков; такие модели не "
                                       "импортируются")
                            .arg(tagName())
                            .arg(m_tagLine)
                            .arg(kMaxModelTagChars);
        keepUpTo(i);
        return out;
    }

    void beginTag()
    {
        // Resets the per-tag counters. Any text run that was being dropped ends here.
        m_tag = 1;
        m_attributes = 0;
        m_quote = 0;
        m_lastNonBlank = 0;
        m_name.clear();
        m_tagLine = m_line;
        m_dropping = false;
        m_inReference = false;
    }

    // Counts a unit of a tag; false past the limit.
    bool countTag() { return ++m_tag <= kMaxModelTagChars; }

    void nameUnit(const char *p, char32_t)
    {
        // Only the first 64 units of the name are kept, since they serve the messages alone.
        if (m_name.size() < 64 * m_width)
            m_name.append(p, m_width);
    }

    void startRun(State state)
    {
        m_state = state;
        m_run = 0;
        m_prev1 = m_prev2 = 0;
        m_dropping = false;
        m_inReference = false;
    }

    void lineOf(char32_t u, bool kept)
    {
        // Besides counting lines, this tracks the last non-blank unit of a start tag, so that "/>"
        // can be told from ">".
        if (m_state == State::StartTag && !isBlank(u))
            m_lastNonBlank = u;
        if (u != '\n')
            return;
        ++m_line;
        if (kept) {
            ++m_fedLine;
            return;
        }
        ++m_linesCut;
        if (m_cutLines.empty() || m_cutLines.back().first != m_fedLine)
            m_cutLines.push_back({m_fedLine, m_linesCut});
        else
            m_cutLines.back().second = m_linesCut;
    }

    QIODevice &m_device;
    ImportControl *m_control;
    QByteArray m_carry;
    bool m_end = false;
    qint64 m_done = 0;
    int m_width = 0;
    bool m_bigEndian = false;
    std::optional<QString> m_pending;

    State m_state = State::Text;
    int m_depth = 0;
    qint64 m_tag = 0, m_run = 0;
    int m_attributes = 0;
    char32_t m_quote = 0, m_lastNonBlank = 0, m_prev1 = 0, m_prev2 = 0;
    bool m_nameOpen = false;
    QByteArray m_name, m_bang;
    bool m_dropping = false, m_inReference = false;
    int m_referenceLength = 0, m_continuations = 0;
    // Lines count from 1, like the XML reader's.
    qint64 m_line = 1, m_tagLine = 1, m_fedLine = 1, m_linesCut = 0;
    std::vector<std::pair<qint64, qint64>> m_cutLines;   // (line given to the reader, lines cut up to it)
};

// Drives QXmlStreamReader over what ModelFeed passes on, and builds the BuildingModel from the
// tokens.
class Reader {
public:
    Reader(QIODevice &device, ImportControl *control) : m_feed(device, control), m_control(control) {}

    BuildingModel read()
    {
        for (bool done = false; !done;) {
            const QXmlStreamReader::TokenType token = m_xml.readNext();
            switch (token) {
            case QXmlStreamReader::Invalid:
                // the reader waits for more of the file; at its end the error stands
                if (m_xml.error() != QXmlStreamReader::PrematureEndOfDocumentError || m_feed.atEnd()) {
                    done = true;
                    break;
                }
                {
                    QByteArray piece;
                    // The feed can return empty pieces (a short head, or a piece that was all
                    // carry), so it is asked again until it gives data or ends. next() throws any
                    // refusal that is waiting.
                    while (piece.isEmpty() && !m_feed.atEnd())
                        piece = m_feed.next();
                    m_xml.addData(piece);
                }
                break;
            case QXmlStreamReader::EndDocument:
                done = true;
                break;
            // A DTD the feed did not catch is still refused here, and so is any entity reference
            // the XML reader reports instead of resolving.
            case QXmlStreamReader::DTD:
                throw BimError(QStringLiteral("Файл модели содержит описание типа документа (DTD); "
                                              "такие файлы не читаются"));
            case QXmlStreamReader::EntityReference:
                throw BimError(
                    QStringLiteral("Файл модели ссылается на сущность &%1;").arg(shown(m_xml.name().toString())));
            case QXmlStreamReader::StartElement:
                start();
                break;
            case QXmlStreamReader::EndElement:
                end();
                break;
            case QXmlStreamReader::Characters:
                addText(m_xml.text());
                break;
            default:
                break;
            }
        }
        if (m_xml.hasError()) {
            // An empty file, or one holding only a prolog or comments, has no root, so it is told
            // apart from a broken one.
            if (!m_rootSeen && m_xml.error() == QXmlStreamReader::PrematureEndOfDocumentError)
                throw BimError(QStringLiteral("Файл не является моделью gbXML: в нем нет элементов XML"));
            // The XML reader counts lines of what it was given; fileLine turns that into a line of
            // the file.
            throw BimError(QStringLiteral("Ошибка XML в строке %1: %2")
                               .arg(m_feed.fileLine(m_xml.lineNumber()))
                               .arg(xmlErrorText(m_xml)));
        }
        // The summaries go through warn, so they are subject to the cap. The count of warnings
        // left out comes last and may go one past the cap.
        if (m_valuesCut > 0)
            warn(QStringLiteral("Значения длиннее %1 знаков обрезаны (%2), первое — у элемента <%3> в строке %4")
                     .arg(kMaxModelValueChars)
                     .arg(m_valuesCut)
                     .arg(m_firstCutElement)
                     .arg(m_firstCutLine));
        if (m_namesCleaned > 0)
            warn(QStringLiteral("Имена модели с управляющими символами (%1): символы заменены пробелами, первое — "
                                "\"%2\"")
                     .arg(m_namesCleaned)
                     .arg(shown(m_firstCleanedName)));
        if (m_warningsLeft > 0)
            m_model.warnings << QStringLiteral("И еще замечаний: %1").arg(m_warningsLeft);
        return std::move(m_model);
    }

private:
    void warn(const QString &text)
    {
        // At most kMaxModelWarnings messages are kept; the rest are only counted.
        if (m_model.warnings.size() < kMaxModelWarnings)
            m_model.warnings << text;
        else
            ++m_warningsLeft;
    }

    // The text of the element, to kMaxModelValueChars characters.
    void addText(QStringView piece)
    {
        // Characters tokens may arrive in several pieces and are collected up to
        // kMaxModelValueChars. Passing cutToChars one unit more than the room makes it do the cut
        // and drop a trailing high surrogate. Pieces that arrive after the text is full add
        // nothing but keep the flag.
        const qsizetype room = kMaxModelValueChars - m_text.size();
        if (piece.size() <= room) {
            m_text += piece;
            return;
        }
        m_text += cutToChars(piece.left(std::max<qsizetype>(0, room + 1)).toString(), std::max<qsizetype>(0, room));
        m_textCut = true;
    }

    // A name or number of the model as a project holds it: control characters, line and paragraph
    // separators and noncharacters become blanks (a tab in a storey's name is no reason to refuse the
    // model); the log names the first.
    QString nameText(const QString &text)
    {
        // Each cleaned name or number is counted, and the first is kept for the warning.
        bool changed = false;
        const QString clean = cleanModelName(text, &changed);
        if (changed && m_namesCleaned++ == 0)
            m_firstCleanedName = clean;
        return clean;
    }

    void counted(qint64 &count, qint64 limit, const char *what)
    {
        // Throws as soon as the count passes the limit. The limit is written with Russian digit
        // grouping.
        if (++count > limit)
            throw BimError(QStringLiteral("В модели больше %1 %2; такие модели не импортируются")
                               .arg(QLocale(QLocale::Russian).toString(limit), QString::fromUtf8(what)));
    }

    // The element `up` levels above the current one, whose name is at the top of the stack; empty
    // when there is none. parent() is the current element's parent.
    QString parent(int up = 1) const { return m_stack.size() > up ? m_stack.at(m_stack.size() - 1 - up) : QString(); }
    // An attribute (an id, a reference, a unit) cut to what a project holds; an id may stand for a
    // name where the model gives none, so control characters become blanks in it as in names.
    QString attr(const char *name) const
    {
        // The value is trimmed, cut to kMaxModelValueChars and cleaned. Attributes are not counted
        // among the cleaned names.
        return cleanModelName(
            cutToChars(m_xml.attributes().value(QLatin1String(name)).trimmed().toString(), kMaxModelValueChars));
    }

    void start()
    {
        const QString name = m_xml.name().toString();
        m_stack.push_back(name);
        // Text is cleared at every start and end tag, so an element with children keeps only the
        // text after its last child.
        m_text.clear();
        m_textCut = false;
        if (m_control)
            m_control->check();
        if (m_stack.size() == 1) {
            m_rootSeen = true;
            // Every coordinate, area and level depends on the root's units. A missing unit takes
            // the Feet or SquareFeet default, and an unknown one refuses the model.
            if (name != u"gbXML")
                throw BimError(
                    QStringLiteral("Файл не является моделью gbXML: корневой элемент <%1>").arg(shown(name)));
            m_model.version = attr("version");
            m_model.lengthUnit = attr("lengthUnit");
            m_model.areaUnit = attr("areaUnit");
            // the schema's defaults
            if (m_model.lengthUnit.isEmpty())
                m_model.lengthUnit = QStringLiteral("Feet");
            if (m_model.areaUnit.isEmpty())
                m_model.areaUnit = QStringLiteral("SquareFeet");
            const auto length = lengthUnitFactor(m_model.lengthUnit);
            const auto area = areaUnitFactor(m_model.areaUnit);
            if (!length)
                throw BimError(QStringLiteral("Неизвестная единица длины модели: lengthUnit=\"%1\"")
                                   .arg(shown(m_model.lengthUnit)));
            if (!area)
                throw BimError(
                    QStringLiteral("Неизвестная единица площади модели: areaUnit=\"%1\"").arg(shown(m_model.areaUnit)));
            m_length = *length;
            m_area = *area;
            return;
        }
        const QString up = parent();
        // Each element is taken only under its expected parent; a Space anywhere else, for
        // example, is ignored.
        if (name == u"BuildingStorey" && up == u"Building") {
            counted(m_storeys, kMaxModelSpaces, "этажей");
            // The name comes later from its Name element; the level starts at 0 until a Level is
            // read.
            m_storey = BimStorey{attr("id"), {}, 0};
            m_inStorey = true;
        } else if (name == u"Space" && up == u"Building") {
            counted(m_spaces, kMaxModelSpaces, "помещений");
            m_space = BimSpace{};
            m_space.id = attr("id");
            m_space.storeyRef = attr("buildingStoreyIdRef");
            m_space.conditionType = attr("conditionType");
            m_inSpace = true;
        } else if (name == u"Surface" && up == u"Campus") {
            counted(m_surfaces, kMaxModelSurfaces, "поверхностей");
            m_surface = BimSurface{};
            m_surface.id = attr("id");
            m_surface.type = attr("surfaceType");
            m_surface.constructionRef = attr("constructionIdRef");
            m_inSurface = true;
        } else if (name == u"AdjacentSpaceId" && up == u"Surface" && m_inSurface) {
            // Only the first AdjacentSpaceId of a surface is kept.
            if (m_surface.adjacentSpace.isEmpty())
                m_surface.adjacentSpace = attr("spaceIdRef");
        } else if (name == u"Opening" && up == u"Surface" && m_inSurface) {
            counted(m_openings, kMaxModelSurfaces, "проемов");
            m_opening = BimOpening{};
            m_opening.id = attr("id");
            m_opening.type = attr("openingType");
            m_opening.windowTypeRef = attr("windowTypeIdRef");
            m_opening.constructionRef = attr("constructionIdRef");
            m_inOpening = true;
        } else if (name == u"Construction" && up == u"gbXML") {
            // Constructions, window types, layers and materials share one count, m_thermal.
            counted(m_thermal, kMaxModelSpaces, "конструкций, типов окон, слоев и материалов");
            m_construction = BimConstruction{};
            m_thermalId = attr("id");
            m_inConstruction = true;
        } else if (name == u"WindowType" && up == u"gbXML") {
            counted(m_thermal, kMaxModelSpaces, "конструкций, типов окон, слоев и материалов");
            m_windowType = BimWindowType{};
            m_thermalId = attr("id");
            m_inWindowType = true;
        } else if (name == u"Layer" && up == u"gbXML") {
            counted(m_thermal, kMaxModelSpaces, "конструкций, типов окон, слоев и материалов");
            m_layerId = attr("id");
            m_layerMaterials.clear();
            m_inLayer = true;
        } else if (name == u"MaterialId" && up == u"Layer" && m_inLayer) {
            counted(m_references, kMaxModelSurfaces, "ссылок слоев и конструкций");
            m_layerMaterials << attr("materialIdRef");
        } else if (name == u"LayerId" && up == u"Construction" && m_inConstruction) {
            counted(m_references, kMaxModelSurfaces, "ссылок слоев и конструкций");
            m_construction.layerRefs << attr("layerIdRef");
        } else if (name == u"Material" && up == u"gbXML") {
            counted(m_thermal, kMaxModelSpaces, "конструкций, типов окон, слоев и материалов");
            m_material = BimMaterial{};
            m_materialId = attr("id");
            m_inMaterial = true;
        } else if (name == u"U-value" || name == u"SolarHeatGainCoeff" || name == u"Thickness" || name == u"Density" ||
                   name == u"PeopleNumber" || name == u"LightPowerPerArea" || name == u"EquipPowerPerArea") {
            // The unit of a value element is kept for its end tag. Only these elements set m_unit.
            m_unit = attr("unit");
        } else if (name == u"CartesianPoint" && up == u"PolyLoop" && parent(2) == u"PlanarGeometry") {
            // Points are limited to twenty times kMaxModelSurfaces, and each point collects its
            // coordinates anew.
            counted(m_points, 20LL * kMaxModelSurfaces, "точек геометрии");
            m_coords.clear();
            m_pointBad = false;
        } else if (name == u"PolyLoop" && up == u"PlanarGeometry") {
            // one outline to a geometry: the points of a second loop would add its area again
            const auto [polygon, bad] = polygonOf(parent(2));
            m_extraLoop = polygon && !polygon->empty();
            if (m_extraLoop)
                warn(QStringLiteral("%1 %2: второй контур геометрии не учтен")
                         .arg(parent(2) == u"Opening" ? QStringLiteral("Проем")
                              : parent(2) == u"Space" ? QStringLiteral("Помещение")
                                                      : QStringLiteral("Поверхность"),
                              shown(parent(2) == u"Opening" ? m_opening.id
                                    : parent(2) == u"Space" ? m_space.id
                                                            : m_surface.id)));
        }
    }

    // The polygon a point of a planar geometry under `owner` belongs to.
    std::pair<BimPolygon *, bool *> polygonOf(const QString &owner)
    {
        // The polygon and bad-coordinate flag of the owner being read. A surface's own geometry is
        // not taken while one of its openings is open. A space's flag is m_spaceBad; any other
        // owner gives null.
        if (owner == u"Opening" && m_inOpening)
            return {&m_opening.polygon, &m_opening.badCoordinate};
        if (owner == u"Surface" && m_inSurface && !m_inOpening)
            return {&m_surface.polygon, &m_surface.badCoordinate};
        if (owner == u"Space" && m_inSpace)
            return {&m_space.floorPolygon, &m_spaceBad};
        return {nullptr, nullptr};
    }

    std::optional<double> number() const
    {
        // The start of a cut value is not taken as a number.
        if (m_textCut)
            return std::nullopt;   // what is left of a cut number is not the number
        bool ok = false;
        const double v = m_text.trimmed().toDouble(&ok);
        if (!ok || !std::isfinite(v))
            return std::nullopt;
        return v;
    }

    void end()
    {
        const QString name = m_stack.isEmpty() ? QString() : m_stack.back();
        const QString up = parent();
        // Only the first cut value is named, by its element and file line; the others are counted.
        if (m_textCut && m_valuesCut++ == 0) {
            m_firstCutElement = shown(name);
            m_firstCutLine = m_feed.fileLine(m_xml.lineNumber());
        }
        // Names and numbers are cleaned like names; other values are only trimmed.
        const QString text = (name == u"Name" || name == u"Number") ? nameText(m_text.trimmed()) : m_text.trimmed();
        if (name == u"Coordinate" && up == u"CartesianPoint" && parent(2) == u"PolyLoop" &&
            parent(3) == u"PlanarGeometry") {
            // Each coordinate is scaled to metres by the model's length factor.
            if (const auto v = number())
                m_coords.push_back(*v * m_length);
            else
                m_pointBad = true;
        } else if (name == u"CartesianPoint" && up == u"PolyLoop" && parent(2) == u"PlanarGeometry") {
            const auto [polygon, bad] = polygonOf(parent(3));
            if (polygon && !m_extraLoop) {
                // A point needs exactly three valid coordinates. Otherwise the polygon is marked
                // bad and the point is left out; the points of a second loop are dropped without a
                // mark.
                if (m_pointBad || m_coords.size() != 3)
                    *bad = true;
                else
                    polygon->push_back({m_coords[0], m_coords[1], m_coords[2]});
            }
        } else if (name == u"Name") {
            // The Name goes to the open item its parent names; a Name under any other parent is
            // ignored.
            if (up == u"Opening" && m_inOpening)
                m_opening.name = text;
            else if (up == u"Surface" && m_inSurface)
                m_surface.name = text;
            else if (up == u"Space" && m_inSpace)
                m_space.name = text;
            else if (up == u"BuildingStorey" && m_inStorey)
                m_storey.name = text;
            else if (up == u"Construction" && m_inConstruction)
                m_construction.name = text;
            else if (up == u"WindowType" && m_inWindowType)
                m_windowType.name = text;
            else if (up == u"Material" && m_inMaterial)
                m_material.name = text;
        } else if (name == u"Number" && up == u"Space" && m_inSpace) {
            m_space.number = text;
        } else if (name == u"PeopleNumber" && up == u"Space" && m_inSpace) {
            // The first non-negative PeopleNumber is kept as given; its unit is not used.
            if (const auto v = number(); v && *v >= 0 && !m_space.people)
                m_space.people = *v;
        } else if ((name == u"LightPowerPerArea" || name == u"EquipPowerPerArea") && up == u"Space" && m_inSpace) {
            std::optional<double> &target =
                name == u"LightPowerPerArea" ? m_space.lightingPerArea : m_space.equipmentPerArea;
            const auto factor = powerPerAreaFactor(m_unit);
            const auto v = number();
            // The first valid value is kept. An unknown unit gives a warning each time it appears,
            // whether or not a value is already set.
            if (!target && factor && v && *v >= 0)
                target = *v * *factor;
            else if (!factor)
                warn(QStringLiteral("Помещение \"%1\": %2 в единицах \"%3\" не учтено")
                         .arg(shown(m_space.id), name, shown(m_unit)));
        } else if (name == u"Thickness" && up == u"Material" && m_inMaterial) {
            // A Thickness without a unit is in the model's length unit; one with an unknown unit
            // is left out without a warning. For example, 8 Inches gives 0.2032 m.
            const auto factor = m_unit.isEmpty() ? std::optional<double>(m_length) : lengthUnitFactor(m_unit);
            if (const auto v = number(); v && factor && *v >= 0)
                m_material.thickness = *v * *factor;
        } else if (name == u"Density" && up == u"Material" && m_inMaterial) {
            const auto factor = densityFactor(m_unit);
            // A density with an unknown unit is left out without a warning, and the material then
            // has no density.
            if (const auto v = number(); v && factor && *v >= 0)
                m_material.density = *v * *factor;
        } else if (name == u"Layer" && m_inLayer && up == u"gbXML") {
            // A layer id that appears again replaces the earlier layer's materials.
            m_model.layers.insert(m_layerId, m_layerMaterials);
            m_inLayer = false;
        } else if (name == u"Material" && m_inMaterial && up == u"gbXML") {
            m_model.materials.emplace(m_materialId, std::move(m_material));
            m_inMaterial = false;
        } else if (name == u"Area" && up == u"Space" && m_inSpace) {
            // Only a positive area is taken; 100 in SquareFeet gives 9.29 m².
            if (const auto v = number(); v && *v > 0)
                m_space.area = *v * m_area;
        } else if (name == u"Level" && up == u"BuildingStorey" && m_inStorey) {
            if (const auto v = number())
                m_storey.level = *v * m_length;
        } else if (name == u"CADModelAzimuth") {
            // The azimuth stays in degrees, whatever the length unit; the last one read counts.
            if (const auto v = number())
                m_model.azimuth = *v;
        } else if (name == u"U-value" && (m_inConstruction || m_inWindowType) &&
                   (up == u"Construction" || up == u"WindowType")) {
            // Whether a construction or a window type is open decides which value is set. The
            // first valid value is kept, and an unknown unit is warned of while no value has been
            // kept.
            std::optional<double> &u = m_inConstruction ? m_construction.u : m_windowType.u;
            const auto factor = uValueFactor(m_unit);
            const auto v = number();
            if (!u && factor && v && *v >= 0)
                u = *v * *factor;
            else if (!u && !factor)
                warn(QStringLiteral("Коэффициент теплопередачи \"%1\" в единицах \"%2\" не учтен")
                         .arg(shown(m_thermalId), shown(m_unit)));
        } else if (name == u"SolarHeatGainCoeff" && up == u"WindowType" && m_inWindowType) {
            const auto v = number();
            // A fraction or an absent unit is taken as it is, Percent is divided by 100, and any
            // other unit rejects the value. The first value within 0..1 is kept, so 60 Percent
            // gives 0.6.
            double factor = 1;
            if (m_unit == u"Percent")
                factor = 0.01;
            else if (!m_unit.isEmpty() && m_unit != u"Fraction")
                factor = -1;
            if (!m_windowType.shgc && v && factor > 0 && *v * factor >= 0 && *v * factor <= 1)
                m_windowType.shgc = *v * factor;
        } else if (name == u"Opening" && m_inOpening && up == u"Surface") {
            // The opening joins the surface being read, and the surface joins the model at its own
            // end.
            m_surface.openings.push_back(std::move(m_opening));
            m_inOpening = false;
        } else if (name == u"Surface" && m_inSurface && up == u"Campus") {
            m_model.surfaces.push_back(std::move(m_surface));
            m_inSurface = false;
        } else if (name == u"Space" && m_inSpace && up == u"Building") {
            // One bad point takes away a space's whole floor polygon. Surfaces and openings keep
            // their points and their badCoordinate flag instead.
            if (m_spaceBad)
                m_space.floorPolygon.clear();
            m_spaceBad = false;
            m_model.spaces.push_back(std::move(m_space));
            m_inSpace = false;
        } else if (name == u"BuildingStorey" && m_inStorey && up == u"Building") {
            m_model.storeys.push_back(std::move(m_storey));
            m_inStorey = false;
        } else if (name == u"Construction" && m_inConstruction && up == u"gbXML") {
            m_model.constructions.emplace(m_thermalId, std::move(m_construction));
            m_inConstruction = false;
        } else if (name == u"WindowType" && m_inWindowType && up == u"gbXML") {
            m_model.windowTypes.emplace(m_thermalId, std::move(m_windowType));
            m_inWindowType = false;
        }
        // The stack may already be empty after unbalanced input, so it is checked before popping.
        if (!m_stack.isEmpty())
            m_stack.pop_back();
        m_text.clear();
        m_textCut = false;
    }

    ModelFeed m_feed;
    ImportControl *m_control = nullptr;
    QXmlStreamReader m_xml;
    // Set by addText and cleared at every start and end tag.
    bool m_textCut = false;   // m_text holds the start of a longer text
    qint64 m_valuesCut = 0, m_firstCutLine = 0, m_namesCleaned = 0, m_warningsLeft = 0;
    QString m_firstCutElement, m_firstCleanedName;
    qint64 m_storeys = 0, m_spaces = 0, m_surfaces = 0, m_openings = 0, m_thermal = 0, m_references = 0, m_points = 0;
    BuildingModel m_model;
    QStringList m_stack;
    QString m_text;
    QString m_unit;
    // Id of the open construction or window type, used as its key and in its warnings.
    QString m_thermalId;
    bool m_rootSeen = false;
    // Factors from the root's units to metres and square metres.
    double m_length = 1, m_area = 1;

    BimStorey m_storey;
    BimSpace m_space;
    BimSurface m_surface;
    BimOpening m_opening;
    BimConstruction m_construction;
    BimWindowType m_windowType;
    bool m_inStorey = false, m_inSpace = false, m_inSurface = false, m_inOpening = false;
    bool m_inConstruction = false, m_inWindowType = false;
    // layers and materials of the constructions
    QString m_layerId, m_materialId;
    QStringList m_layerMaterials;
    BimMaterial m_material;
    bool m_inLayer = false, m_inMaterial = false;
    bool m_spaceBad = false;
    std::vector<double> m_coords;
    bool m_pointBad = false;
    // Set at each PolyLoop start.
    bool m_extraLoop = false;   // the points belong to a second loop of one geometry
};

}   // namespace

// The Reader is built and read in one step, so every call starts from an empty state.
BuildingModel readGbXml(QIODevice &device, ImportControl *control) { return Reader(device, control).read(); }

BuildingModel readGbXml(const QByteArray &bytes)
{
    // The size limit is checked before any reading; this path passes no control.
    if (bytes.size() > kMaxModelBytes)
        throw BimError(QStringLiteral("Файл модели больше 200 МБ"));
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    return readGbXml(buffer);
}

BuildingModel readGbXmlFile(const QString &path, ImportControl *control)
{
    const QString shown = QDir::toNativeSeparators(path);
    QFile file(path);
    // QFile's error string gives the reason in the message.
    if (!file.open(QIODevice::ReadOnly))
        throw BimError(QStringLiteral("Не удается открыть файл \"%1\": %2").arg(shown, file.errorString()));
    // The size in the message is rounded down to whole megabytes: 314572800 bytes show as 300.
    if (file.size() > kMaxModelBytes)
        throw BimError(QStringLiteral("Файл модели \"%1\" больше 200 МБ (%2 МБ): такие модели не импортируются")
                           .arg(shown)
                           .arg(file.size() / (1024 * 1024)));
    return readGbXml(file, control);
}

}   // namespace kelvara
