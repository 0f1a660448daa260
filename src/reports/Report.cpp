/*
 * Reads an XML report template into pages of objects and bands, fills bracketed field macros from
 * registered tables, and lays the pages out into prepared pages for preview and printing. A
 * template is loaded with loadFromFile or loadFromData, and its named objects can then be reached
 * with findObject or object. Every data set that a data band or a macro names must be passed to
 * registerDataset before prepare. prepare resolves the macros and breaks the pages. Page numbers
 * stay as placeholders until itemText swaps them in at paint time, because the page count is known
 * only after preparation.
 */
#include "reports/Report.h"

#include "platform/NumberText.h"
#include "platform/Rounding.h"
#include "platform/Table.h"
#include "reports/ReportPainter.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QRegularExpression>
#include <QXmlStreamReader>

#include <algorithm>
#include <cmath>

namespace kelvara {
namespace {

// Paths in error messages use the platform's separators.
QString fileLabel(const QString &path) { return QDir::toNativeSeparators(path); }

// Parses in the C locale, so "1,5" fails and gives def, the same as a missing or blank attribute.
double number(const QXmlStreamAttributes &a, const char *name, double def)
{
    const QString v = a.value(QLatin1String(name)).toString().trimmed();
    if (v.isEmpty())
        return def;
    bool ok = false;
    const double d = QLocale::c().toDouble(v, &ok);
    return ok ? d : def;
}

// Only "1", "true" and "yes" (any case) count as true, so any other non-empty value, such as "no"
// or "maybe", gives false rather than def.
bool flag(const QXmlStreamAttributes &a, const char *name, bool def)
{
    const QString v = a.value(QLatin1String(name)).toString().trimmed().toLower();
    if (v.isEmpty())
        return def;
    return v == u"1" || v == u"true" || v == u"yes";
}

// An unknown colour name or a malformed hex value falls back to def, as an absent attribute does.
QColor colour(const QXmlStreamAttributes &a, const char *name, const QColor &def)
{
    const QString v = a.value(QLatin1String(name)).toString().trimmed();
    if (v.isEmpty())
        return def;
    const QColor c = QColor::fromString(v);
    return c.isValid() ? c : def;
}

// Letters combine into sides: "lb" gives FrameLeft|FrameBottom, and other letters are ignored.
// "all" is tested before the loop, so its own letters are never read one by one.
unsigned frameOf(const QString &text)
{
    const QString t = text.trimmed().toLower();
    if (t.isEmpty() || t == u"none")
        return FrameNone;
    if (t == u"all")
        return FrameAll;
    unsigned f = FrameNone;
    for (QChar c : t) {
        if (c == u'l')
            f |= FrameLeft;
        else if (c == u't')
            f |= FrameTop;
        else if (c == u'r')
            f |= FrameRight;
        else if (c == u'b')
            f |= FrameBottom;
    }
    return f;
}

// Sizes are portrait in millimetres. An empty or unknown name gives A4 (210×297); the orientation
// is applied later by the caller.
QSizeF paperOf(const QString &name)
{
    const QString n = name.trimmed().toUpper();
    if (n == u"A3")
        return {297, 420};
    if (n == u"A5")
        return {148, 210};
    if (n == u"LETTER")
        return {215.9, 279.4};
    return {210, 297};
}

// Style of an object: the page's default font, then the object's own attributes.
ReportStyle styleOf(const QXmlStreamAttributes &a, const ReportStyle &base)
{
    // Every attribute that is absent keeps the inherited value. An empty frame attribute still
    // sets no frame, because frameOf maps empty text to FrameNone.
    ReportStyle s = base;
    if (a.hasAttribute(QLatin1String("font")))
        s.family = a.value(QLatin1String("font")).toString();
    s.sizePt = number(a, "size", s.sizePt);
    s.bold = flag(a, "bold", s.bold);
    s.italic = flag(a, "italic", s.italic);
    s.color = colour(a, "color", s.color);
    s.fill = colour(a, "fill", s.fill);
    s.frame = a.hasAttribute(QLatin1String("frame")) ? frameOf(a.value(QLatin1String("frame")).toString()) : s.frame;
    s.frameWidthMm = number(a, "frame-width", s.frameWidthMm);
    s.frameColor = colour(a, "frame-color", s.frameColor);
    s.wrap = flag(a, "wrap", s.wrap);
    s.paddingMm = number(a, "padding", s.paddingMm);
    // The halves are kept apart so align changes only the horizontal part and valign only the
    // vertical one. An unknown value leaves that half as inherited.
    Qt::Alignment h = s.align & Qt::AlignHorizontal_Mask;
    Qt::Alignment v = s.align & Qt::AlignVertical_Mask;
    const QString al = a.value(QLatin1String("align")).toString().trimmed().toLower();
    if (al == u"center")
        h = Qt::AlignHCenter;
    else if (al == u"right")
        h = Qt::AlignRight;
    else if (al == u"left")
        h = Qt::AlignLeft;
    const QString va = a.value(QLatin1String("valign")).toString().trimmed().toLower();
    if (va == u"top")
        v = Qt::AlignTop;
    else if (va == u"bottom")
        v = Qt::AlignBottom;
    else if (va == u"center")
        v = Qt::AlignVCenter;
    s.align = h | v;
    return s;
}

QRectF rectOf(const QXmlStreamAttributes &a)
{
    // Millimetres relative to the page's printable area or to the band's top-left corner. A
    // missing coordinate or size is 0.
    return QRectF(number(a, "x", 0), number(a, "y", 0), number(a, "w", 0), number(a, "h", 0));
}

// Holds the reader and the template's folder. Picture files named in the template are resolved
// against that folder.
struct Parser {
    QXmlStreamReader xml;
    QString baseDir;

    // Reads one object element and leaves the reader past its end tag. Each branch either reads or
    // skips the element's content, which keeps the enclosing loops in step.
    ReportObject object(const ReportStyle &base)
    {
        const QXmlStreamAttributes a = xml.attributes();
        ReportObject o;
        o.name = a.value(QLatin1String("name")).toString();
        o.rect = rectOf(a);
        o.style = styleOf(a, base);
        const auto tag = xml.name();
        if (tag == u"text") {
            o.kind = ReportObjectKind::Text;
            // A missing decimals attribute gives -1, which resolveMacros treats as no rounding.
            o.decimals = int(number(a, "decimals", -1));
            o.text = xml.readElementText(QXmlStreamReader::IncludeChildElements);
        } else if (tag == u"picture") {
            o.kind = ReportObjectKind::Picture;
            const QString file = a.value(QLatin1String("file")).toString();
            if (!file.isEmpty())
                o.image.load(QDir(baseDir).absoluteFilePath(file));
            xml.skipCurrentElement();
        } else if (tag == u"line") {
            o.kind = ReportObjectKind::Line;
            o.style.frameWidthMm = number(a, "width", 0.3);
            o.style.frameColor = colour(a, "color", Qt::black);
            xml.skipCurrentElement();
        } else if (tag == u"chart") {
            o.kind = ReportObjectKind::Chart;
            o.xTitle = a.value(QLatin1String("x-title")).toString();
            o.yTitle = a.value(QLatin1String("y-title")).toString();
            while (xml.readNextStartElement()) {
                if (xml.name() == u"series") {
                    const QXmlStreamAttributes sa = xml.attributes();
                    // Series get only a title and a colour here. Their x and y sources stay empty.
                    o.series.push_back(
                        {sa.value(QLatin1String("title")).toString(), colour(sa, "color", Qt::red), {}, {}});
                }
                xml.skipCurrentElement();
            }
        } else {
            // Stops the reader. loadFromData then reports the message with its line.
            xml.raiseError(QStringLiteral("неизвестный объект <%1>").arg(tag.toString()));
        }
        return o;
    }

    bool isObjectTag() const
    {
        const auto t = xml.name();
        return t == u"text" || t == u"picture" || t == u"chart" || t == u"line";
    }

    // The root must be <report>. Children other than pages are skipped, and so are elements inside
    // a page that are neither objects nor bands.
    std::vector<ReportPage> parse()
    {
        std::vector<ReportPage> pages;
        if (!xml.readNextStartElement() || xml.name() != u"report") {
            xml.raiseError(QStringLiteral("нет элемента <report>"));
            return pages;
        }
        while (xml.readNextStartElement()) {
            if (xml.name() != u"page") {
                xml.skipCurrentElement();
                continue;
            }
            const QXmlStreamAttributes a = xml.attributes();
            ReportPage p;
            p.name = a.value(QLatin1String("name")).toString();
            p.paperMm = paperOf(a.value(QLatin1String("paper")).toString());
            // An explicit width overrides the paper name. A missing height then defaults to 297.
            if (a.hasAttribute(QLatin1String("width")))
                p.paperMm = QSizeF(number(a, "width", 210), number(a, "height", 297));
            p.landscape = a.value(QLatin1String("orientation")).toString().trimmed().toLower() == u"landscape";
            // Makes the orientation win: landscape A4 becomes 297×210, and width 300 with height
            // 200 without landscape turns into 200×300.
            if (p.landscape != (p.paperMm.width() > p.paperMm.height()))
                p.paperMm.transpose();
            // One value sets all four margins. Four values are taken as left, top, right, bottom.
            // Any other count keeps the page's default margins, and a value that does not parse
            // counts as 0.
            const QStringList m =
                a.value(QLatin1String("margins")).toString().simplified().split(u' ', Qt::SkipEmptyParts);
            QVector<double> mv;
            for (const QString &s : m)
                mv << QLocale::c().toDouble(s);
            if (mv.size() == 1)
                p.marginsMm = QMarginsF(mv[0], mv[0], mv[0], mv[0]);
            else if (mv.size() == 4)
                p.marginsMm = QMarginsF(mv[0], mv[1], mv[2], mv[3]);
            // Objects inherit this default through styleOf: Segoe UI at 8 pt unless the page sets
            // a font or size.
            ReportStyle base;
            base.family = a.value(QLatin1String("font")).toString();
            if (base.family.isEmpty())
                base.family = QStringLiteral("Segoe UI");
            base.sizePt = number(a, "size", 8);
            while (xml.readNextStartElement()) {
                if (isObjectTag()) {
                    p.objects.push_back(object(base));
                } else if (xml.name() == u"band") {
                    const QXmlStreamAttributes ba = xml.attributes();
                    ReportBand b;
                    const QString kind = ba.value(QLatin1String("kind")).toString().trimmed().toLower();
                    if (kind == u"title")
                        b.kind = BandKind::Title;
                    else if (kind == u"pageheader")
                        b.kind = BandKind::PageHeader;
                    else if (kind == u"data")
                        b.kind = BandKind::Data;
                    else if (kind == u"summary")
                        b.kind = BandKind::Summary;
                    else if (kind == u"pagefooter")
                        b.kind = BandKind::PageFooter;
                    else {
                        // An unknown band kind ends parsing with an error rather than being
                        // skipped.
                        xml.raiseError(QStringLiteral("неизвестный вид полосы \"%1\"").arg(kind));
                        return pages;
                    }
                    b.name = ba.value(QLatin1String("name")).toString();
                    b.dataset = ba.value(QLatin1String("dataset")).toString();
                    // Bands without a height take 5 mm.
                    b.heightMm = number(ba, "height", 5);
                    b.stretch = flag(ba, "stretch", false);
                    while (xml.readNextStartElement()) {
                        if (isObjectTag())
                            b.objects.push_back(object(base));
                        else
                            xml.skipCurrentElement();
                    }
                    p.bands.push_back(std::move(b));
                } else {
                    xml.skipCurrentElement();
                }
            }
            pages.push_back(std::move(p));
        }
        return pages;
    }
};

const QRegularExpression &macroPattern()
{
    // Matches one bracketed expression without nested brackets: "[Rooms.R_NUM]" captures
    // "Rooms.R_NUM".
    static const QRegularExpression re(QStringLiteral("\\[([^\\[\\]]+)\\]"));
    return re;
}

const QRegularExpression &fieldPattern()
{
    // A data set name and a field name of word characters, with spaces allowed around them.
    static const QRegularExpression re(QStringLiteral("^\\s*(\\w+)\\.(\\w+)\\s*$"));
    return re;
}

const QRegularExpression &binaryPattern()
{
    // Two such fields joined by one of + - * /, for example "A.x / A.y".
    static const QRegularExpression re(QStringLiteral("^\\s*(\\w+\\.\\w+)\\s*([-+*/])\\s*(\\w+\\.\\w+)\\s*$"));
    return re;
}

}   // namespace

// Null or invalid values print empty. Floats use the general format of the current locale, dates
// the short locale format, and booleans True or False.
QString displayText(const Table &table, int viewRow, int fieldPos)
{
    const QVariant v = table.valueAt(viewRow, fieldPos);
    if (v.isNull() || !v.isValid())
        return QString();
    switch (table.fieldDef(fieldPos).type) {
    case FieldType::Float:
        return formatGeneral(v.toDouble(), QLocale());
    case FieldType::Date:
        return QLocale().toString(v.toDate(), QLocale::ShortFormat);
    case FieldType::Boolean:
        return v.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    default:
        return v.toString();
    }
}

void Report::loadFromFile(const QString &path)
{
    QFile f(path);
    // A missing path, a folder or an unreadable file all raise the same "template not found"
    // error.
    if (!QFileInfo(path).isFile() || !f.open(QIODevice::ReadOnly))
        throw ReportError(QStringLiteral("Не найден шаблон отчета \"%1\".").arg(fileLabel(path)));
    loadFromData(f.readAll(), path);
}

// m_pages is replaced only after a successful parse, so a failing load leaves the previously
// loaded template in place.
void Report::loadFromData(const QByteArray &xmlText, const QString &fileName)
{
    Parser p;
    p.xml.addData(xmlText);
    // Pictures resolve against the folder of fileName, so loadFromData needs a real path for
    // relative picture files.
    p.baseDir = QFileInfo(fileName).absolutePath();
    std::vector<ReportPage> pages = p.parse();
    if (p.xml.hasError() || pages.empty()) {
        const QString why = p.xml.hasError()
                                ? QStringLiteral("%1 (строка %2)").arg(p.xml.errorString()).arg(p.xml.lineNumber())
                                : QStringLiteral("нет ни одной страницы");
        throw ReportError(QStringLiteral("Файл \"%1\" не является шаблоном отчета: %2.").arg(fileLabel(fileName), why));
    }
    m_pages = std::move(pages);
    m_fileName = fileName;
}

QString Report::templateName() const { return fileLabel(m_fileName); }

// Returns the first match in page order, checking page objects before band objects. The kind must
// match too, so an object of another kind with the same name is not found.
ReportObject *Report::findObject(const QString &name, ReportObjectKind kind)
{
    for (ReportPage &p : m_pages) {
        for (ReportObject &o : p.objects)
            if (o.kind == kind && o.name == name)
                return &o;
        for (ReportBand &b : p.bands)
            for (ReportObject &o : b.objects)
                if (o.kind == kind && o.name == name)
                    return &o;
    }
    return nullptr;
}

ReportObject &Report::object(const QString &name, ReportObjectKind kind)
{
    if (ReportObject *o = findObject(name, kind))
        return *o;
    // A missing object becomes a ReportError naming both the template and the object.
    throw ReportError(QStringLiteral("В шаблоне отчета \"%1\" нет объекта \"%2\".").arg(templateName(), name));
}

// Only the pointer is kept, so the table must stay alive while reports that use it are prepared. A
// null table removes the name.
void Report::registerDataset(const QString &userName, const Table *table)
{
    if (table)
        m_datasets[userName] = table;
    else
        m_datasets.erase(userName);
}

// Literal objects and texts without '[' come back unchanged. Otherwise each bracketed macro is
// replaced in place, and the text between matches is copied as it is.
QString Report::resolveMacros(const ReportObject &o, int viewRow, bool *pending) const
{
    const QString &src = o.text;
    if (o.literal || !src.contains(u'['))
        return src;
    QString out;
    qsizetype last = 0;
    auto it = macroPattern().globalMatch(src);
    while (it.hasNext()) {
        const auto m = it.next();
        out += src.mid(last, m.capturedStart() - last);
        last = m.capturedEnd();
        const QString inner = m.captured(1);
        // Page placeholders stay in the text for itemText and are flagged through pending.
        if (inner == u"Page#" || inner == u"TotalPages#") {
            out += m.captured(0);
            if (pending)
                *pending = true;
            continue;
        }
        // one field, or two fields joined by an arithmetic sign
        struct Operand {
            const Table *table;
            int pos;
        };
        // Each fault (bad syntax, unknown data set, unknown field) becomes a ReportError naming
        // the template and the expression.
        auto operand = [&](const QString &text) -> Operand {
            const auto fm = fieldPattern().match(text);
            if (!fm.hasMatch())
                throw ReportError(
                    QStringLiteral("В шаблоне отчета \"%1\" непонятное выражение \"%2\" в объекте \"%3\".")
                        .arg(templateName(), m.captured(0), o.name));
            const auto ds = m_datasets.find(fm.captured(1));
            if (ds == m_datasets.end())
                throw ReportError(QStringLiteral("В шаблоне отчета \"%1\" неизвестный набор данных \"%2\".")
                                      .arg(templateName(), fm.captured(1)));
            const int pos = ds->second->fieldIndex(fm.captured(2));
            if (pos < 0)
                throw ReportError(QStringLiteral("В шаблоне отчета \"%1\" неизвестное поле \"%2\".")
                                      .arg(templateName(), fm.captured(2)));
            return {ds->second, pos};
        };
        // Infinite or NaN results print empty. With decimals set, the value is rounded first:
        // 2.345 at 1 decimal goes through roundTo before formatting.
        auto numberText = [&](double v) {
            if (!std::isfinite(v))
                return QString();
            return formatGeneral(o.decimals >= 0 ? roundTo(v, o.decimals) : v, QLocale());
        };
        // The check comes before the fields are looked up, so outside a data row a macro prints
        // nothing and bad names in it raise no error.
        if (viewRow < 0) {
            continue;   // a field outside a data row prints empty
        }
        const auto bm = binaryPattern().match(inner);
        if (bm.hasMatch()) {
            const Operand a = operand(bm.captured(1));
            const Operand b = operand(bm.captured(3));
            const QVariant va = a.table->valueAt(viewRow, a.pos);
            const QVariant vb = b.table->valueAt(viewRow, b.pos);
            // A null operand, or division by zero, prints nothing. For example, A.x=3 and A.y=2
            // with "/" give 1.5, while A.y=0 leaves the macro empty.
            if (va.isNull() || vb.isNull())
                continue;
            const double x = va.toDouble(), y = vb.toDouble();
            const QChar op = bm.captured(2).at(0);
            if (op == u'/' && y == 0)
                continue;
            const double r = op == u'+' ? x + y : op == u'-' ? x - y : op == u'*' ? x * y : x / y;
            out += numberText(r);
            continue;
        }
        const Operand a = operand(inner);
        const QVariant v = a.table->valueAt(viewRow, a.pos);
        // Rounding applies only to Float fields. Other values go through displayText, and any '['
        // in the data is swapped for kDataBracket so later passes do not read data as macros;
        // itemText turns it back.
        if (o.decimals >= 0 && !v.isNull() && a.table->fieldDef(a.pos).type == FieldType::Float)
            out += numberText(v.toDouble());
        else
            out += bidiIsolated(displayText(*a.table, viewRow, a.pos)).replace(u'[', QChar(kDataBracket));
    }
    out += src.mid(last);
    return out;
}

namespace {

// The items of a page without bands, placed from `objects`: a text of data (put in by the program or
// taken from a field) that wraps to more lines than its object holds grows to them; the items
// reaching down past its foot grow with it (its row keeps one height) and those below it move down,
// except a page number, which keeps its place at the foot.
void growRowsToTheirTexts(std::vector<PreparedItem> &items, const std::vector<ReportObject> &objects)
{
    // items[k] was placed from objects[k], so both vectors share indices. Items are handled
    // top-down by their original tops, and each growth moves the rects seen by later items.
    constexpr double eps = 0.01;
    std::vector<size_t> order(items.size());
    for (size_t i = 0; i < order.size(); ++i)
        order[i] = i;
    std::stable_sort(order.begin(), order.end(),
                     [&](size_t a, size_t b) { return items[a].rect.top() < items[b].rect.top(); });
    for (const size_t k : order) {
        const PreparedItem &it = items[k];
        const ReportObject &o = objects[k];
        // Only texts changed by macros or set by the program grow; fixed template wording never
        // does.
        const bool data = o.literal || it.text != o.text;
        if (it.kind != ReportObjectKind::Text || !it.style.wrap || !data || it.text.isEmpty())
            continue;
        // The text is measured with page placeholders filled as page 1 of 1.
        const double need = textHeightMm(it.style, it.rect.width(), Report::itemText(it, 0, 1));
        const double delta = need - it.rect.height();
        // Growth under 0.05 mm is ignored as rounding noise.
        if (delta <= 0.05)
            continue;
        // Example: an item from 20 to 25 mm needs 9 mm, so delta is 4. Items starting at or below
        // 24.99 move down 4, and items starting above but ending at or below 24.99 stretch by 4 to
        // keep the row level.
        const double bottom = it.rect.bottom();
        for (PreparedItem &other : items) {
            const bool pageNumber =
                other.kind == ReportObjectKind::Text && !other.literal &&
                (other.text.contains(QLatin1String("[Page#]")) || other.text.contains(QLatin1String("[TotalPages#]")));
            if (other.rect.top() >= bottom - eps) {
                if (!pageNumber)
                    other.rect.translate(0, delta);
            } else if (other.rect.bottom() >= bottom - eps) {
                other.rect.setBottom(other.rect.bottom() + delta);
            }
        }
    }
}

}   // namespace

// With clearPrevious false, the new pages are appended, so several templates can be prepared into
// one report. Each template page may become several prepared pages. A throw leaves m_prepared
// without this call's pages, because they are collected in made first.
void Report::prepare(bool clearPrevious)
{
    if (clearPrevious)
        m_prepared.clear();
    std::vector<PreparedPage> made;

    for (const ReportPage &tp : m_pages) {
        // The printable area is the paper minus the margins, in millimetres.
        const QRectF area(tp.marginsMm.left(), tp.marginsMm.top(),
                          tp.paperMm.width() - tp.marginsMm.left() - tp.marginsMm.right(),
                          tp.paperMm.height() - tp.marginsMm.top() - tp.marginsMm.bottom());
        // Every page footer is reserved at the foot of each page, and content must end above
        // footerTop.
        double footerHeight = 0;
        for (const ReportBand &b : tp.bands)
            if (b.kind == BandKind::PageFooter)
                footerHeight += b.heightMm;
        const double footerTop = area.bottom() - footerHeight;

        PreparedPage *page = nullptr;
        double y = area.top();
        double contentTop = y;   // below the page header of the current page
        // Copies an object into the current page at the given origin, resolving its macros for
        // viewRow (-1 outside data rows).
        auto place = [&](const ReportObject &o, QPointF origin, int viewRow) {
            PreparedItem it;
            it.kind = o.kind;
            it.rect = o.rect.translated(origin);
            it.style = o.style;
            it.image = o.image;
            it.series = o.series;
            it.xTitle = o.xTitle;
            it.yTitle = o.yTitle;
            it.literal = o.literal;
            if (o.kind == ReportObjectKind::Text)
                it.text = resolveMacros(o, viewRow, nullptr);
            page->items.push_back(std::move(it));
        };
        auto placeBand = [&](const ReportBand &b, int viewRow) {
            for (const ReportObject &o : b.objects)
                place(o, QPointF(area.left(), y), viewRow);
            y += b.heightMm;
        };
        // Stacks the footer bands downward from footerTop. Their fields print empty and only page
        // placeholders remain.
        auto finishPage = [&] {
            double fy = footerTop;
            for (const ReportBand &b : tp.bands) {
                if (b.kind != BandKind::PageFooter)
                    continue;
                for (const ReportObject &o : b.objects) {
                    place(o, QPointF(area.left(), fy), -1);
                    page->items.back().pageFooter = true;
                }
                fy += b.heightMm;
            }
        };
        // the title bands open the first page, above its page header
        auto newPage = [&](bool first) {
            // Every prepared page from this template page repeats its page-level objects. The
            // title bands are placed only on the first page, and the page header on every page.
            made.push_back(PreparedPage{tp.paperMm, tp.landscape, {}, tp.marginsMm});
            page = &made.back();
            for (const ReportObject &o : tp.objects)
                place(o, area.topLeft(), -1);
            // Rows grow to their texts only on pages without bands.
            if (tp.bands.empty())
                growRowsToTheirTexts(page->items, tp.objects);
            y = area.top();
            if (first)
                for (const ReportBand &b : tp.bands)
                    if (b.kind == BandKind::Title)
                        placeBand(b, -1);
            for (const ReportBand &b : tp.bands)
                if (b.kind == BandKind::PageHeader)
                    placeBand(b, -1);
            contentTop = y;
        };
        // Breaks before a band that would cross into the footers, unless nothing has been placed
        // below the header yet.
        auto fitOrBreak = [&](double h) {
            // a band taller than an empty page is placed anyway rather than looping forever
            const bool emptyPage = y <= contentTop + 1e-6;
            if (y + h > footerTop + 1e-6 && !emptyPage) {
                finishPage();
                newPage(false);
            }
        };

        // Bands are handled in template order. Title, header and footer bands are placed by
        // newPage and finishPage, so the switch skips them.
        newPage(true);
        for (const ReportBand &b : tp.bands) {
            switch (b.kind) {
            case BandKind::Summary:
                fitOrBreak(b.heightMm);
                placeBand(b, -1);
                break;
            case BandKind::Data: {
                const auto ds = m_datasets.find(b.dataset);
                if (ds == m_datasets.end())
                    throw ReportError(QStringLiteral("В шаблоне отчета \"%1\" неизвестный набор данных \"%2\".")
                                          .arg(templateName(), b.dataset));
                // One band per table row, in the table's row order.
                const int rows = ds->second->rowCount();
                for (int r = 0; r < rows; ++r) {
                    if (!b.stretch) {
                        fitOrBreak(b.heightMm);
                        placeBand(b, r);
                    } else {
                        // the row grows to its tallest wrapped text; objects that reach the
                        // band's foot grow with it, so the row's frames stay one grid
                        std::vector<QString> texts;
                        // Example: a 6 mm band whose wrapped text starts at 1 mm and needs 8 mm
                        // gets h = 9. Objects whose bottom lies on the band's foot are stretched
                        // to 9 mm.
                        double h = b.heightMm;
                        for (const ReportObject &o : b.objects) {
                            texts.push_back(o.kind == ReportObjectKind::Text ? resolveMacros(o, r, nullptr)
                                                                             : QString());
                            if (o.kind == ReportObjectKind::Text && o.style.wrap && !texts.back().isEmpty())
                                h = std::max(h, o.rect.top() + textHeightMm(o.style, o.rect.width(), texts.back()));
                        }
                        fitOrBreak(h);
                        for (size_t i = 0; i < b.objects.size(); ++i) {
                            const ReportObject &o = b.objects[i];
                            // Placed with row -1, so field macros resolve empty at first. The text
                            // resolved for the row then overwrites them, so each text is resolved
                            // only once here.
                            place(o, QPointF(area.left(), y), -1);
                            PreparedItem &it = page->items.back();
                            it.text = texts[i];
                            if (std::abs(o.rect.bottom() - b.heightMm) < 0.01)
                                it.rect.setBottom(it.rect.top() + h - o.rect.top());
                        }
                        y += h;
                    }
                    // Called after rows 24, 49, 74 and so on, when a progress callback is set.
                    if (progress && r % 25 == 24)
                        progress();
                }
                break;
            }
            case BandKind::Title:
            case BandKind::PageHeader:
            case BandKind::PageFooter:
                break;
            }
        }
        // The last page of each template page also gets its footers.
        finishPage();
    }
    for (PreparedPage &p : made)
        m_prepared.push_back(std::move(p));
}

// Page numbers are filled only here, once the page count is known. pageIndex counts from 0 and
// prints from 1. Literal items keep their brackets as written.
QString Report::itemText(const PreparedItem &item, int pageIndex, int pageCount)
{
    QString t = item.text;
    if (!item.literal && t.contains(u'#')) {
        t.replace(QStringLiteral("[Page#]"), QString::number(pageIndex + 1));
        t.replace(QStringLiteral("[TotalPages#]"), QString::number(pageCount));
    }
    return t.replace(QChar(kDataBracket), u'[');
}

// Pairs semicolon-separated x labels with y values up to the shorter list. A y that does not parse
// becomes 0: x "Jan;Feb;Mar" with y "1;x" gives (Jan,1) and (Feb,0).
QVector<QPair<QString, double>> Report::seriesPoints(const ChartSeries &s)
{
    const QStringList xs = s.xSource.split(u';', Qt::SkipEmptyParts);
    const QStringList ys = s.ySource.split(u';', Qt::SkipEmptyParts);
    QVector<QPair<QString, double>> pts;
    const qsizetype n = std::min(xs.size(), ys.size());
    for (qsizetype i = 0; i < n; ++i) {
        bool ok = false;
        const double v = parseNumber(ys.at(i), &ok, QLocale());
        pts.push_back({xs.at(i).trimmed(), ok ? v : 0.0});
    }
    return pts;
}

}   // namespace kelvara
