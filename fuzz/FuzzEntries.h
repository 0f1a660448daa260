#pragma once
// The readers that take bytes from outside the program, each behind one entry function that a
// fuzzer and the regression test of kept inputs call alike. An entry must return normally for any
// bytes: a refused input is an expected error and is caught inside; a crash, a hang, a sanitizer
// report or a broken round trip (which aborts) is a fault of the reader.

#include <QByteArray>
#include <QString>

#include <vector>

namespace kelvara::fuzz {

struct FuzzTarget {
    const char *name;                       // also the folder of its kept inputs
    void (*run)(const QByteArray &bytes);
};

// The project container: names, counts and every typed reader over the bytes, then a write and a
// delete on the same bytes in memory.
void containerReader(const QByteArray &bytes);
// The binary table packet of the project file: loaded into a free table and into the room table;
// a packet that loads is saved and loaded again to the same bytes.
void tablePacketReader(const QByteArray &bytes);
// The XML data packet: the Xml_db reader (parse, load into a table, write and parse again) and the
// reader of any packet with its JSON and CSV output.
void xmlPacketReader(const QByteArray &bytes);
// Opening a project file (every record read and checked before the project changes); a project
// that opens is saved and opened again to the same tables.
void projectFileLoad(const QByteArray &bytes);
// The JSON import of a whole project into an open document, with its recalculation.
void projectJsonImport(const QByteArray &bytes);

// A gbXML building model: read, mapped onto floors and rooms, the log written, and the mapped
// building imported into a document (which must always succeed).
void gbXmlImport(const QByteArray &bytes);

// The STEP physical file of IFC models: its index, every instance found by its id and decoded.
void stepTokenizer(const QByteArray &bytes);
// An IFC building model: read, mapped, the log written, and imported into a document (which must
// always succeed).
void ifcImport(const QByteArray &bytes);

// The update list of the update server: its sections and values, and the texts the update dialog
// cuts out of it.
void updateListParser(const QByteArray &bytes);
// A line from the CAD bridge, and the last prompt text an AREA or DIST answer carries.
void cadBridgeLine(const QByteArray &bytes);

// Every target, by name; a new reader of outside bytes joins here.
const std::vector<FuzzTarget> &fuzzTargets();
const FuzzTarget *fuzzTarget(const QString &name);

// Seed inputs of a target (well-formed examples the fuzzer starts from, and inputs of the shape of
// a memory bomb that a reader must refuse at once).
std::vector<QByteArray> fuzzSeeds(const QString &name);
// A table packet declaring `fields` calculated fields and `rows` rows in a few bytes a field.
QByteArray bombPacket(quint32 fields, quint32 rows);

} // namespace kelvara::fuzz
