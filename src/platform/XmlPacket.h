#pragma once
// XmlPacket: a Table read from and written as the XML data packet of the Xml_db folder.
//
//   <?xml version="1.0" encoding="UTF-8" standalone="yes"?>
//   <DATAPACKET Version="2.0"><METADATA><FIELDS>
//   <FIELD attrname="City" fieldtype="string" WIDTH="25"/>
//   <FIELD fieldname="Шаблон этажа" attrname="Shablon_etazha" fieldtype="string" WIDTH="30"/>
//   </FIELDS><PARAMS/></METADATA><ROWDATA>
//   <ROW City="Москва" Shablon_etazha="..."/>
//   </ROWDATA></DATAPACKET>
//
// Field types: string / string.uni (Text; a string.uni WIDTH counts bytes), i1 i2 i4 ui1 ui2 ui4
// (Integer; SUBTYPE="Autoinc" = AutoInc), i8 r8 fixed (Float), boolean ("TRUE"/"FALSE"), date
// (YYYYMMDD), dateTime (date part kept), bin.hex (SUBTYPE Binary = Bytes, Graphics = Picture,
// Text/WideText = Text: a memo, whose text stands in the attribute as it is, not hex or base64). A field whose name is not a valid XML name is declared with its real
// name in `fieldname` and a valid XML name in `attrname`, which the rows use. Empty values are
// left out of a row. Reading ignores unknown attributes and elements and applies a change log
// (rows with RowState: deleted rows dropped, modifications merged into their original row).
// Floats are written in the shortest text that reads back to the same double, '.' as decimal.

#include "platform/Table.h"

#include <QByteArray>
#include <QString>

#include <optional>
#include <vector>

namespace kelvara {

struct XmlPacketContent {
    std::vector<FieldDef> fields;          // stored fields, in file order
    std::vector<QVector<QVariant>> rows;   // values by field position
};

// The packet's bytes as UTF-8, ready for the XML reader. A byte-order mark or UTF-16 text is left
// to the reader; a declared encoding is honoured (windows-1251 included); a file without an encoding
// declaration that is not valid UTF-8 is Windows-1251, as the platform writes packets on Russian
// Windows systems. Throws TableError for an encoding that cannot be read.
QByteArray xmlPacketAsUtf8(const QByteArray &bytes, const QString &source);

// The bytes of a bin.hex value: hexadecimal digits in one letter case (as hex writers and this
// program write them), otherwise base64 (as the platform writes them); nothing when it is neither.
std::optional<QByteArray> decodeBinaryText(const QString &text);

// Parses a packet. `source` names the file in error messages. Throws TableError with a message
// that names the source and the line: "Ошибка в файле "x.xml", строка 3: ...".
XmlPacketContent parseXmlPacket(const QByteArray &bytes, const QString &source);

// Writes the stored fields and all rows of the table (calculated fields left out; rows in
// storage order, whatever the filter or master link narrows).
QByteArray writeXmlPacket(const Table &table);
QByteArray writeXmlPacket(const XmlPacketContent &content);

// Replaces the table's fields and rows with the packet. The file's fields in its order; a field the
// table already knows by name keeps its persistent attributes (default, range, flags); calculated
// fields of the table are kept at their positions. On any error the table is left as it was.
void loadXmlPacket(Table &table, const QByteArray &bytes, const QString &source);

// The XML name rules of the packet, shared with tools and tests.
bool isXmlName(const QString &name);
QString xmlAttrNameFor(const QString &fieldName, const QStringList &taken);
// Shortest round-trip text of a double: 988.0, -6.1, 1e+16, 1.5e-05.
QString xmlFloatText(double value);

}   // namespace kelvara
