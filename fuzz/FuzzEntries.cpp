/*
 * Runs each reader of outside bytes behind one entry function, which feeds it the raw input.
 * Expected refusals are caught, either through tolerate or a local catch. When a round trip or a
 * bound on the result does not hold, the entry calls fail, which aborts. Documents share one
 * process-wide set of reference tables from references() and answer every prompt through
 * SilentPrompt. fuzzTargets maps each target name to its entry, and fuzzSeeds builds the starting
 * inputs, several of them taken from the example project after it is imported.
 */
#include "fuzz/FuzzEntries.h"

#include "bim/BuildingMapping.h"
#include "bim/GbXmlReader.h"
#include "bim/IfcReader.h"
#include "bim/StepFile.h"
#include "cad/BridgeProtocol.h"
#include "cad/CadLink.h"
#include "document/BuildingImport.h"
#include "document/ProjectDocument.h"
#include "document/ProjectJson.h"
#include "model/DataFile.h"
#include "model/ProjectModel.h"
#include "platform/XmlPacket.h"
#include "platform/XmlPacketShow.h"
#include "services/UpdateList.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QTemporaryDir>
#include <QtEndian>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>

namespace kelvara::fuzz {

namespace {

// A broken invariant that is no crash by itself: abort, so the fuzzer keeps the input and the
// regression test fails loudly.
[[noreturn]] void fail(const char *what, const QString &detail = {})
{
    // fail aborts instead of throwing, so even a call inside tolerate or a catch block cannot be
    // swallowed.
    std::fprintf(stderr, "fuzz invariant broken: %s %s\n", what, qPrintable(detail));
    std::abort();
}

// Answers every question with its own default and picks no file (an empty path), so loading and
// saving never wait for a user.
class SilentPrompt : public UserPrompt {
public:
    PromptAnswer ask(const PromptMessage &m) override { return m.defaultAnswer; }
    QString chooseOpenFile(const FileChoice &) override { return {}; }
    QString chooseSaveFile(const FileChoice &) override { return {}; }
};

QString xmlDbFolder() { return QStringLiteral(KELVARA_SOURCE_DIR "/data/Xml_db"); }

// The reference tables of the calculation, loaded once per process.
CalcReferences &references()
{
    // The static is initialised on the first call only, and later calls return the same tables.
    // The lambda needs no return on the catch path because fail never returns.
    static std::unique_ptr<CalcReferences> refs = [] {
        try {
            return std::make_unique<CalcReferences>(xmlDbFolder());
        } catch (const TableError &e) {
            fail("reference tables do not load:", e.message());
        }
    }();
    return *refs;
}

// The CRC-32 (as zlib computes it) a table packet ends with.
quint32 packetCrc(const char *data, qsizetype len)
{
    // This is the reflected CRC-32: it starts from all ones, uses the polynomial 0xEDB88320 bit by
    // bit, and inverts the result at the end. For an empty range the result is 0.
    quint32 c = 0xFFFFFFFFu;
    for (qsizetype i = 0; i < len; ++i) {
        c ^= quint8(data[i]);
        for (int k = 0; k < 8; ++k)
            c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
    }
    return c ^ 0xFFFFFFFFu;
}

// A container whose records are not scrambled, so that mutations reach the record structure.
class PlainDataFile : public TDataFile {
public:
    using TDataFile::TDataFile;
    // Doing nothing here leaves each record's stored bytes as they are, so the reader parses
    // exactly what the input holds.
    void DecryptBuf(void *, int) override {}
};

// tolerate catches only the two expected error types. Any other exception leaves the entry, and
// the fuzzer reports it.
template <typename F>
void tolerate(F &&f)
{
    try {
        f();
    } catch (const DataFileError &) {
    } catch (const TableError &) {
    }
}

}   // namespace

// A table packet of the shape of a memory bomb: `fields` calculated fields (no stored bytes per
// row) and `rows` rows, as many as the packet's bytes could hold at one byte a row. A reader that
// allocates rows × fields before checking would take gigabytes; the RSS limit of the fuzzer makes
// that a finding.
QByteArray bombPacket(quint32 fields, quint32 rows)
{
    // The size is 22 + 8 × fields bytes, one 8-byte description per field plus fixed parts. For
    // example, bombPacket(64, 60000) is 22 + 512 = 534 bytes.
    QByteArray p("KVTB");
    // put writes each value little-endian, at the width of its type, so the casts at each call fix
    // the layout.
    const auto put = [&p](auto v) {
        char b[sizeof v];
        qToLittleEndian(v, b);
        p.append(b, sizeof v);
    };
    put(quint16(1));
    put(fields);
    for (quint32 i = 0; i < fields; ++i) {
        put(quint16(0));   // no name
        put(quint8(3));    // Float
        put(qint32(0));
        put(quint8(4));   // calculated
    }
    put(qint32(1));
    put(rows);
    // The CRC covers every byte written so far, so the packet passes its checksum and the reader
    // gets past it to the row count.
    put(packetCrc(p.constData(), p.size()));
    return p;
}

namespace {

void readContainer(TDataFile &file)
{
    // every read scans from the start: a few dozen values are enough to reach every reader
    int budget = 48;
    // Stays empty if GetSectionNames throws, and then only the writes and deletes below run.
    QStringList sections;
    tolerate([&] { file.SectionCount(); });
    tolerate([&] { file.GetSectionNames(sections); });
    for (const QString &section : std::as_const(sections)) {
        QStringList values;
        tolerate([&] { file.GetValueNames(section, values); });
        tolerate([&] { file.SectionExists(section); });
        for (const QString &value : std::as_const(values)) {
            // The budget counts values over all sections, not per section. After 48 values, each
            // later section still gets its names listed, but its value loop stops at once.
            if (--budget < 0)
                break;
            tolerate([&] { file.ValueExists(section, value); });
            tolerate([&] { file.ReadData(section, value); });
            tolerate([&] {
                char small[16];
                // Reads into a buffer of only 16 bytes, which exercises the path where a record is
                // larger than the space the caller gives.
                file.ReadData(section, value, small, int(sizeof small));
            });
            tolerate([&] { file.ReadString(section, value, {}); });
            tolerate([&] { file.ReadInteger(section, value, 0); });
            tolerate([&] { file.ReadDouble(section, value, 0); });
            tolerate([&] { file.ReadExtended(section, value, 0); });
            tolerate([&] { file.ReadDateTime(section, value, {}); });
            tolerate([&] { file.ReadBoolean(section, value, false); });
            tolerate([&] {
                QStringList lines;
                file.ReadStrings(section, value, lines);
            });
            tolerate([&] {
                DataFileFont font;
                file.ReadFont(section, value, font);
            });
            tolerate([&] {
                QBuffer stream;
                stream.open(QIODevice::ReadWrite);
                file.ReadStream(section, value, stream);
            });
        }
    }
    // changes on the same bytes: a write replaces, a delete moves the tail
    tolerate([&] { file.WriteInteger(QStringLiteral("Data"), QStringLiteral("FileVersion"), 3); });
    // Reads back with the written names in lower case, after the write has changed the bytes.
    tolerate([&] { file.ReadInteger(QStringLiteral("data"), QStringLiteral("fileversion"), 0); });
    // The delete of the first section runs after the write, so it moves the tail of bytes that
    // have already been rewritten.
    if (!sections.isEmpty())
        tolerate([&] { file.DeleteSection(sections.first()); });
    tolerate([&] { file.Delete(QStringLiteral("Data"), QStringLiteral("FileVersion")); });
}

void readTablePacket(const QByteArray &bytes);

}   // namespace

void containerReader(const QByteArray &bytes)
{
    // Each pass gets its own copy, because the writes at the end of readContainer change the bytes
    // it holds. This way the plain pass starts from the unchanged input.
    QByteArray scrambled = bytes;
    TDataFile file(&scrambled);
    readContainer(file);
    QByteArray plain = bytes;
    // A second pass with the scrambling turned off, so a mutated record reaches the parser as it
    // is.
    PlainDataFile plainFile(&plain);
    readContainer(plainFile);
}

void tablePacketReader(const QByteArray &bytes)
{
    // The input runs first with its checksum as the fuzzer made it, so the checksum check itself
    // is exercised too.
    readTablePacket(bytes);
    // the same packet with a right checksum, so that mutations reach what the checksum guards
    if (bytes.size() >= 4) {
        QByteArray fixed = bytes;
        // The last four bytes are taken as the checksum and overwritten little-endian with the CRC
        // of everything before them. Four input bytes become four zero bytes, since the CRC of
        // nothing is 0.
        const quint32 crc = packetCrc(fixed.constData(), fixed.size() - 4);
        for (int i = 0; i < 4; ++i)
            fixed[fixed.size() - 4 + i] = char((crc >> (8 * i)) & 0xFF);
        // Skips the second run when the input already carried the right checksum, because it would
        // only repeat the first.
        if (fixed != bytes)
            readTablePacket(fixed);
    }
}

namespace {

void readTablePacket(const QByteArray &bytes)
{
    // Has no fields defined before the load, so it takes whatever fields the packet declares.
    Table free;
    bool loaded = true;
    try {
        free.loadFromBytes(bytes);
    } catch (const TableError &) {
        loaded = false;
    }
    // The check compares the first save with the second save, not with the input. An input may
    // differ from its saved form and still pass.
    if (loaded) {
        // what loads is saved and loads again to the same packet
        const QByteArray saved = free.saveToBytes();
        Table again;
        try {
            again.loadFromBytes(saved);
        } catch (const TableError &e) {
            fail("a saved table packet does not load:", e.message());
        }
        if (again.saveToBytes() != saved)
            fail("a table packet changes on its second save");
        // Reads every field of every row, so a field declared but not backed by stored bytes is
        // actually touched.
        for (free.first(); !free.eof(); free.next())
            for (int i = 0; i < free.fieldCount(); ++i)
                (void)free.value(i);
    }
    // the room table: calculated fields, aggregates and the room filter over the loaded rows
    Table rooms;
    // Unlike free, this table has its fields defined before the load. Its calculated fields and
    // the filter then run over rows from the input.
    defineRoomQuery(rooms);
    tolerate([&] {
        rooms.loadFromBytes(bytes);
        rooms.setFilterText(QString::fromLatin1(kRoomFilter));
        rooms.setFiltered(true);
        for (rooms.first(); !rooms.eof(); rooms.next())
            for (int i = 0; i < rooms.fieldCount(); ++i)
                (void)rooms.value(i);
    });
}

}   // namespace

void xmlPacketReader(const QByteArray &bytes)
{
    const QString source = QStringLiteral("fuzz.xml");
    // A refusal of the input is tolerated, but a refusal of the program's own output calls fail,
    // which aborts before tolerate can catch anything.
    tolerate([&] {
        const XmlPacketContent content = parseXmlPacket(bytes, source);
        // a packet the program writes reads back with the same fields and rows
        const QByteArray written = writeXmlPacket(content);
        XmlPacketContent again;
        try {
            again = parseXmlPacket(written, source);
        } catch (const TableError &e) {
            fail("a written XML packet does not parse:", e.message() + QLatin1Char('\n') + QString::fromUtf8(written));
        }
        // Compares the second write with the first write, so a value that changes its text on each
        // pass is caught.
        if (writeXmlPacket(again) != written)
            fail("an XML packet changes on its second write:", QString::fromUtf8(written));
    });
    // Each of the three blocks parses the input on its own, so a refusal in one still lets the
    // others run.
    tolerate([&] {
        Table table;
        loadXmlPacket(table, bytes, source);
        (void)writeXmlPacket(table);
    });
    tolerate([&] {
        const ShownPacket shown = readAnyXmlPacket(bytes, source);
        (void)shownPacketToJson(shown, source);
        (void)shownPacketToCsv(shown);
    });
}

void projectFileLoad(const QByteArray &bytes)
{
    // one scratch folder per process: the entry runs many thousand times
    static QTemporaryDir dir;
    // The same path is reused for every input, and the truncating open below removes the bytes of
    // the previous input.
    const QString path = dir.filePath(QStringLiteral("fuzz.qtx2"));
    {
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(bytes) != bytes.size())
            fail("cannot write the scratch project file");
    }
    SilentPrompt prompt;
    ProjectDocument doc(&prompt);
    references().attach(doc);
    // A false return is taken as a refused input, not as a fault.
    if (!doc.LoadProject(path))
        return;
    // a project that opens saves and opens again with the same tables
    const QString again = dir.filePath(QStringLiteral("again.qtx2"));
    // Clears the file left by an earlier input, so the load below can only see what this save
    // wrote.
    QFile::remove(again);
    try {
        doc.SaveProject(again);
    } catch (const DataFileError &e) {
        fail("an opened project does not save:", e.message());
    } catch (const TableError &e) {
        fail("an opened project does not save:", e.message());
    }
    ProjectDocument second(&prompt);
    references().attach(second);
    if (!second.LoadProject(again))
        fail("a saved project does not open");
    // The three tables are compared through their saved bytes, so any difference in fields, rows
    // or values fails.
    if (second.RoomQuery.saveToBytes() != doc.RoomQuery.saveToBytes() ||
        second.EtazhDataSet.saveToBytes() != doc.EtazhDataSet.saveToBytes() ||
        second.QueryProjectData.saveToBytes() != doc.QueryProjectData.saveToBytes())
        fail("a project changes on its way through a save");
}

void projectJsonImport(const QByteArray &bytes)
{
    SilentPrompt prompt;
    ProjectDocument doc(&prompt);
    CalcReferences &refs = references();
    refs.attach(doc);
    QJsonObject json;
    // Errors while parsing or importing the input are refusals. Errors after a successful import,
    // in the export or the import again, are faults.
    try {
        json = parseProjectJson(bytes);
        importProject(json, doc, &refs.cities());
    } catch (const ProjectJsonError &) {
        return;
    } catch (const TableError &) {
        return;
    }
    // an imported project exports to a document that imports again
    QJsonObject exported;
    try {
        exported = exportProject(doc);
        // The second document lives only inside the try, because only its import is checked.
        ProjectDocument second(&prompt);
        refs.attach(second);
        importProject(exported, second, &refs.cities());
    } catch (const ProjectJsonError &e) {
        fail("an exported project does not import:", e.message());
    } catch (const TableError &e) {
        fail("an exported project does not import:", e.message());
    }
}

// Whatever the model held, the mapped building has a log and is a project the import takes.
void importMapped(const MappedBuilding &building, const QString &source)
{
    // The log is written outside the try, so any exception it throws leaves the entry.
    importLogJson(building, source);
    SilentPrompt prompt;
    ProjectDocument doc(&prompt);
    CalcReferences &refs = references();
    refs.attach(doc);
    try {
        // The document is given one city found by name in the reference list, alongside the list
        // itself.
        importBuilding(building, doc, refs.cities(), findCity(refs.cities(), QStringLiteral("Москва")));
    } catch (const ProjectJsonError &e) {
        fail("a mapped model does not import:", e.message());
    } catch (const TableError &e) {
        fail("a mapped model does not import:", e.message());
    }
}

void gbXmlImport(const QByteArray &bytes)
{
    MappedBuilding building;
    try {
        // Both reading and mapping may refuse the input. Once mapped, the building goes to
        // importMapped, where a refusal is a fault.
        building = mapBuilding(readGbXml(bytes));
    } catch (const BimError &) {
        return;
    }
    importMapped(building, QStringLiteral("fuzz.xml"));
}

void stepTokenizer(const QByteArray &bytes)
{
    // The file works on the input bytes as a pointer and a length. bytes lives until the end of
    // this function, so the entries stay valid for the checks below.
    StepFile file(bytes.constData(), bytes.size());
    try {
        file.index();
    } catch (const BimError &) {
        return;
    }
    // every instance decodes or is refused; the index holds only what the bytes hold
    if (file.entries().size() > size_t(bytes.size()))
        fail("more instances than bytes");
    for (const StepFile::Entry &e : file.entries()) {
        // Each entry's range must be non-empty and end inside the input.
        if (e.end > size_t(bytes.size()) || e.begin >= e.end)
            fail("an instance outside the bytes");
        // find must return the address of this very entry. A second entry with the same id fails
        // this check unless index() refuses it.
        if (file.find(e.id) != &e)
            fail("an instance not found by its id");
        try {
            file.attributes(e);
        } catch (const BimError &) {
        }
    }
}

void ifcImport(const QByteArray &bytes)
{
    MappedBuilding building;
    try {
        building = mapBuilding(readIfc(bytes));
    } catch (const BimError &) {
        return;
    }
    importMapped(building, QStringLiteral("fuzz.ifc"));
}

void updateListParser(const QByteArray &bytes)
{
    // pure functions: any bytes give a result, never an exception
    const UpdateListSection s = parseUpdateList(bytes, QStringLiteral("Kelvara"));
    // There is no try here: any exception from these functions leaves the entry and is a finding.
    if (!s.found && (s.version || s.file))
        fail("values reported from a section that was not found");
    const QString text = decodeUpdateList(bytes);
    const UpdateTexts t = cutUpdateTexts(text);
    // Each cut text must come from the decoded list, so none can be longer than it.
    if (t.version.size() > text.size() || t.address.size() > text.size() || t.changes.size() > text.size())
        fail("a cut text is longer than the list:", text);
}

void cadBridgeLine(const QByteArray &bytes)
{
    const BridgeMessage m = parseBridgeLine(bytes);
    // Every invalid line must name its problem.
    if (m.kind == BridgeMessage::Kind::Invalid && m.problem.isEmpty())
        fail("an invalid bridge line without a reason:", QString::fromUtf8(bytes));
    // a message that parses is written the same way and parses to the same message
    if (m.kind == BridgeMessage::Kind::Event) {
        const QByteArray again = bridgeEventLine(m.event, m.doc, m.command);
        // The written line loses its last character, as the seeds do, so the parser gets a line
        // without its final byte.
        const BridgeMessage back = parseBridgeLine(QByteArrayView(again).chopped(1));
        if (back.kind != m.kind || back.event != m.event || back.doc != m.doc || back.command != m.command)
            fail("a bridge event does not read back:", QString::fromUtf8(again));
    }
    // The same text is read under the C and Russian locales, which differ in their decimal
    // separator. An area or length that is present must be finite in both.
    for (const QLocale &locale : {QLocale::c(), QLocale(QLocale::Russian)}) {
        const QString prompt = QString::fromUtf8(bytes);
        if (const auto area = areaInSquareMetres(prompt, locale); area && !std::isfinite(*area))
            fail("a non-finite area from:", prompt);
        if (const auto length = distanceInMetres(QVariant(prompt), locale); length && !std::isfinite(*length))
            fail("a non-finite length from:", prompt);
    }
}

const std::vector<FuzzTarget> &fuzzTargets()
{
    // Built once on the first call. The names here must match those that fuzzSeeds tests for.
    static const std::vector<FuzzTarget> targets = {
        {"container", containerReader},
        {"table_packet", tablePacketReader},
        {"xml_packet", xmlPacketReader},
        {"project_json", projectJsonImport},
        {"gbxml", gbXmlImport},
        {"step_tokenizer", stepTokenizer},
        {"ifc", ifcImport},
        {"project_file", projectFileLoad},
        {"update_list", updateListParser},
        {"cad_line", cadBridgeLine},
    };
    return targets;
}

const FuzzTarget *fuzzTarget(const QString &name)
{
    // A linear search by name. The pointer it returns points into the static vector, so it stays
    // valid for the whole process. An unknown name gives nullptr.
    for (const FuzzTarget &t : fuzzTargets())
        if (name == QLatin1String(t.name))
            return &t;
    return nullptr;
}

std::vector<QByteArray> fuzzSeeds(const QString &name)
{
    // A file that does not open gives an empty seed instead of an error.
    const auto readFile = [](const QString &path) {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    };
    const QByteArray officeJson = readFile(QStringLiteral(KELVARA_SOURCE_DIR "/examples/office.json"));
    std::vector<QByteArray> seeds;
    if (name == QLatin1String("project_json")) {
        seeds.push_back(officeJson);
        return seeds;
    }
    if (name == QLatin1String("gbxml")) {
        seeds.push_back(readFile(QStringLiteral(KELVARA_SOURCE_DIR "/tests/data/bim/office_metres.xml")));
        seeds.push_back(readFile(QStringLiteral(KELVARA_SOURCE_DIR "/tests/data/bim/two_storeys_feet.xml")));
        return seeds;
    }
    if (name == QLatin1String("step_tokenizer") || name == QLatin1String("ifc")) {
        seeds.push_back(readFile(QStringLiteral(KELVARA_SOURCE_DIR "/tests/data/bim/office_ifc2x3_mm.ifc")));
        seeds.push_back(readFile(QStringLiteral(KELVARA_SOURCE_DIR "/tests/data/bim/house_ifc4_no_boundaries.ifc")));
        // the shapes of the hostile inputs: deep lists, a looping placement, an id above 2^31
        const QByteArray head = "ISO-10303-21;HEADER;FILE_SCHEMA(('IFC4'));ENDSEC;DATA;";
        // One attribute nested a thousand levels deep.
        seeds.push_back(head + "#1=IFCCARTESIANPOINT(" + QByteArray(1000, '(') + QByteArray(1000, ')') +
                        ");ENDSEC;END-ISO-10303-21;");
        // Placements #2 and #3 refer to each other, and the space is placed on #2.
        seeds.push_back(head +
                        "#1=IFCPROJECT('p',$,'P',$,$,$,$,$,$);#2=IFCLOCALPLACEMENT(#3,$);#3=IFCLOCALPLACEMENT(#2,$);"
                        "#4=IFCSPACE('s',$,'1',$,$,#2,$,$,$,$,$);ENDSEC;END-ISO-10303-21;");
        // This id is 2^32, which does not fit in 32 bits.
        seeds.push_back(head + "#4294967296=IFCWALL($);ENDSEC;END-ISO-10303-21;");
        return seeds;
    }
    if (name == QLatin1String("update_list")) {
        seeds.push_back("[Kelvara]\r\nVersion=1.2.4\r\nFile=http://example.org/kelvara.tar.gz\r\n"
                        "Chg=\xd0\x98\xd1\x81\xd0\xbf\xd1\x80\xd0\xb0\xd0\xb2\xd0\xbb\xd0\xb5\xd0\xbd\xd0\xbe\r\n");
        seeds.push_back("; comment\n[other]\nVersion = \"2\"\n[KELVARA]\nfile=a\n");
        return seeds;
    }
    if (name == QLatin1String("cad_line")) {
        // The trailing character of each written line is dropped, so the seeds have the form of
        // the lines cadBridgeLine parses.
        seeds.push_back(
            bridgeRequestLine(7, QStringLiteral("getVariable"), {{"doc", 1}, {"name", "DISTANCE"}}).chopped(1));
        seeds.push_back(bridgeReplyLine(7, {{"value", 875}}).chopped(1));
        seeds.push_back(bridgeErrorLine(8, QStringLiteral("no-document"), QStringLiteral("x")).chopped(1));
        seeds.push_back(bridgeEventLine(QStringLiteral("EndCommand"), 1, QStringLiteral("AREA")).chopped(1));
        seeds.push_back("Area = 999999.5, Perimeter = 4000.0");
        return seeds;
    }
    if (name == QLatin1String("xml_packet")) {
        // Takes every XML file of both folders in name order, so the seed order is the same on
        // each run.
        for (const QString &folder : {xmlDbFolder(), QStringLiteral(KELVARA_SOURCE_DIR "/tests/data/packets")}) {
            const QDir dir(folder);
            for (const QString &file : dir.entryList({QStringLiteral("*.xml")}, QDir::Files, QDir::Name))
                seeds.push_back(readFile(dir.filePath(file)));
        }
        return seeds;
    }
    // the example project, as a container and as its three table packets
    SilentPrompt prompt;
    // Reached for the four remaining names and for any unknown one. parseProjectJson runs outside
    // a try, so a bad example file throws out of here.
    ProjectDocument doc(&prompt);
    references().attach(doc);
    importProject(parseProjectJson(officeJson), doc, &references().cities());
    // This bomb serves both branches below. For any other name it is built but not used.
    const QByteArray bomb = bombPacket(4096, 32786);
    if (name == QLatin1String("container") || name == QLatin1String("project_file")) {
        QByteArray bytes;
        doc.writeProject(bytes);
        seeds.push_back(bytes);
        // the project with its room table replaced by the bomb
        QByteArray bombed = bytes;
        TDataFile file(&bombed);
        // Replaces the stored room table inside a copy of the container. The unchanged project
        // stays as the first seed.
        file.WriteStream(QStringLiteral("DataSet"), QStringLiteral("RoomDatabase"), bomb);
        seeds.push_back(bombed);
    } else if (name == QLatin1String("table_packet")) {
        seeds.push_back(doc.RoomQuery.saveToBytes());
        seeds.push_back(doc.EtazhDataSet.saveToBytes());
        seeds.push_back(doc.QueryProjectData.saveToBytes());
        seeds.push_back(bomb);
        seeds.push_back(bombPacket(64, 60000));
    }
    return seeds;
}

}   // namespace kelvara::fuzz
