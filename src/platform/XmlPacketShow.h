#pragma once
// XmlPacketShow: any XML data packet of the client-dataset platform, not only the layouts of
// Xml_db, read as the data set would show it — for "kelvara-cli table show".
//
// Every field type the platform writes is read faithfully: string, string.uni, i1 i2 i4 i8,
// ui1 ui2 ui4 ui8, r8, fixed and fixedFMT (decimal text kept exactly), boolean, date, time,
// dateTime, SQLdateTime, bin.hex (SUBTYPE Text and WideText as text, Binary, Graphics and the rest
// as base64), and nested data sets (a FIELD of type "nested" with FIELDS of its own; in a ROW an
// element named after the field holds the child rows). A field type the reader does not know is
// shown as its text. The change log is applied: modification rows are merged into their original
// (CHANGE_LOG triples "row original state"; without a log, a modification follows its original),
// deleted rows are left out. DEFAULT_ORDER (field numbers from 1) orders the rows as the data set's
// default index does. The file's encoding follows xmlPacketAsUtf8 (Windows-1251 when undeclared
// and not UTF-8).
//
// JSON: {"file": …, "fields": [{"name", "type", "size", …}], "params": {…}, "rows": [{field: value}]}
// with fields and row keys in packet order. Numbers are written exactly as the packet holds them
// (i8, ui8 and fixedFMT may need more than a double's precision to read back); dates, times and
// date-times in ISO form ("2024-01-15", "10:30:15.250", "2024-01-15T10:30:15"); blobs in base64.
// CSV: a header of field names, then one line per row (RFC 4180 quoting); a nested data set's cell
// holds its rows as JSON.

#include <QByteArray>
#include <QString>

#include <optional>
#include <utility>
#include <vector>

namespace kelvara {

struct ShownRow;

struct ShownValue {
    enum Kind { Null, String, Number, Boolean, Rows };
    Kind kind = Null;
    QString text;                 // String: the text; Number: a JSON number; Boolean: true/false
    std::vector<ShownRow> rows;   // Rows: the child rows of a nested data set
};

struct ShownRow {
    std::vector<ShownValue> values;   // by field position
};

struct ShownField {
    QString name;   // fieldname, else attrname
    QString attr;   // the attribute (or element) name the rows use
    QString type;   // fieldtype as written
    QString subtype;
    int size = 0;   // WIDTH as written (0: none)
    std::optional<int> decimals;
    bool required = false;
    bool readonly = false;
    std::vector<ShownField> fields;                    // nested: the child fields
    std::vector<std::pair<QString, QString>> params;   // nested: their PARAMS
};

struct ShownPacket {
    std::vector<ShownField> fields;
    std::vector<std::pair<QString, QString>> params;   // PARAMS attributes, CHANGE_LOG left out
    std::vector<ShownRow> rows;
};

// Throws TableError naming the source and line of the fault.
ShownPacket readAnyXmlPacket(const QByteArray &bytes, const QString &source);

QByteArray shownPacketToJson(const ShownPacket &packet, const QString &file);
// Text cells that a spreadsheet would take for a formula get a leading apostrophe (CsvText.h).
QByteArray shownPacketToCsv(const ShownPacket &packet);

}   // namespace kelvara
