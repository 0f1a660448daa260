#pragma once
// StepFile: a STEP physical file (ISO 10303-21, the exchange form of IFC models) indexed by the ids
// of its entity instances, with the attributes of an instance decoded only when asked for.
//
// Indexing is one pass over the bytes: the header's FILE_SCHEMA is kept, and for each instance of
// the DATA section its id, its (upper-case) type name and the byte range of its attribute list.
// The bytes themselves are not copied: they may be a memory map of the file. Nothing is believed
// before it is seen: an id above 2³¹ − 1, a repeated id, an unterminated string or list, lists
// nested deeper than kMaxStepDepth and a file that ends before END-ISO-10303-21 are refused with
// BimError naming the line.
//
// Decoding gives typed values: $ (unset), * (derived; some exporters write it where others write
// $), integers, reals, strings with their \X\, \X2\…\X0\, \X4\…\X0\, \S\ and \P?\ encodings (and
// raw UTF-8) decoded, enumerations, references, binaries, nested lists and typed values such as
// IFCLENGTHMEASURE(2.5). Keywords are compared in upper case; comments are skipped everywhere.

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <unordered_map>
#include <string>
#include <vector>

namespace kelvara {

inline constexpr int kMaxStepDepth = 100;

struct StepValue {
    enum Kind : std::uint8_t { Null, Derived, Integer, Real, String, Enum, Ref, Binary, List, Typed };
    Kind kind = Null;
    double number = 0;              // Integer and Real
    std::uint32_t ref = 0;          // Ref
    QString text;                   // String; Enum (upper case, no dots); Typed: the type name (upper case)
    std::vector<StepValue> items;   // List; Typed: its one value

    bool isNumber() const
    {
        return kind == Integer || kind == Real || (kind == Typed && !items.empty() && items[0].isNumber());
    }
    double asNumber() const { return kind == Typed && !items.empty() ? items[0].asNumber() : number; }
    bool isRef() const { return kind == Ref; }
    bool isList() const { return kind == List; }
    // A string, or the string inside a typed value (IFCLABEL('…')); empty otherwise.
    QString asText() const
    {
        if (kind == String)
            return text;
        if (kind == Typed && !items.empty())
            return items[0].asText();
        return {};
    }
};

class StepFile {
public:
    struct Entry {
        std::uint32_t id = 0;
        std::uint32_t type = 0;    // index into typeNames(); kComplex for an instance of several types
        std::uint32_t begin = 0;   // the '(' of the attribute list
        std::uint32_t end = 0;     // just past its ')'
    };
    // Offsets are 32-bit (a model is read up to 500 MB), so an entry takes 16 bytes; the number of
    // instances is capped so that the index stays within some 300 MB whatever the file holds.
    static constexpr std::int64_t kMaxSize = 0xFFFFFFFFLL;
    static constexpr size_t kMaxInstances = 20'000'000;
    // Values decoded from one instance at most (a list of millions of references is no model's).
    static constexpr size_t kMaxValues = 2'000'000;
    static constexpr std::uint32_t kComplex = 0xFFFFFFFFu;

    // The bytes must outlive the StepFile.
    StepFile(const char *data, std::int64_t size) : m_data(data), m_size(size) {}

    // Reads the header and indexes the DATA section; throws BimError.
    void index();

    // The first schema name of FILE_SCHEMA, upper case ("IFC2X3", "IFC4", ...); empty when none.
    const QString &schema() const { return m_schema; }
    const std::vector<Entry> &entries() const { return m_entries; }
    const Entry *find(std::uint32_t id) const;
    const std::string &typeName(std::uint32_t type) const;
    std::string typeNameOf(const Entry &e) const
    {
        return e.type == kComplex ? std::string("(complex)") : typeName(e.type);
    }
    // The index of an upper-case type name; kComplex when the file has no instance of it.
    std::uint32_t typeCode(const std::string &upperName) const;

    // The decoded attributes of an instance; throws BimError for malformed values.
    std::vector<StepValue> attributes(const Entry &e) const;
    // The line (1-based) of a byte offset, for messages.
    int lineOf(std::int64_t offset) const;

    // Decodes the body of a string (between its apostrophes) as ISO 10303-21 describes.
    static QString decodeString(const char *begin, const char *end);

private:
    [[noreturn]] void fail(std::int64_t at, const QString &what) const;
    std::int64_t skipBlank(std::int64_t p) const;
    bool keywordAt(std::int64_t p, const char *word) const;
    std::int64_t scanList(std::int64_t p, std::uint32_t id) const;
    std::int64_t readHeader(std::int64_t p);

    const char *m_data;
    std::int64_t m_size;
    QString m_schema;
    std::vector<Entry> m_entries;
    std::vector<std::string> m_typeNames;
    std::unordered_map<std::string, std::uint32_t> m_typeCodes;
};

}   // namespace kelvara
