#pragma once
// GbXmlReader: a gbXML model (versions 0.37 to 7.03) read into a BuildingModel in one streaming
// pass. Only what the mapping needs is kept: storeys, spaces, the planar polygons of surfaces and
// openings, the first adjacent space of each surface, and the U-values and solar heat gain
// coefficients of constructions and window types. Lengths and areas are converted from the root's
// lengthUnit and areaUnit to metres and m².
//
// Reading is safe for files from anywhere: a document with a DTD is refused (so no entity, external
// or internal, is ever expanded), XML whose root is not gbXML is refused, and a file above
// kMaxModelBytes is refused before it is read. The bytes pass a scan before the XML reader sees
// them, in pieces, so time and memory stay bounded whatever the file holds: elements nested deeper
// than kMaxModelDepth, a start tag with more than kMaxModelAttributes attributes or longer than
// kMaxModelTagChars refuse the model; a text, comment or CDATA longer than kMaxModelRunChars is
// cut there, and every value is taken to kMaxModelValueChars characters at most (a number cut so
// is no number). The counts of storeys, spaces, surfaces and openings are capped as well.

#include "bim/BuildingModel.h"

#include <QString>

#include <atomic>
#include <stdexcept>

class QIODevice;

namespace kelvara {

class BimError : public std::runtime_error {
public:
    explicit BimError(const QString &message) : std::runtime_error(message.toStdString()), m_message(message) {}
    QString message() const { return m_message; }

private:
    QString m_message;
};

inline constexpr qint64 kMaxModelBytes = 200LL * 1024 * 1024;
inline constexpr int kMaxModelDepth = 64;             // gbXML needs about a dozen levels
inline constexpr int kMaxModelAttributes = 256;       // of one element
inline constexpr int kMaxModelTagChars = 64 * 1024;   // of one start or end tag, in code units
inline constexpr int kMaxModelRunChars = 4096;        // a text, comment or CDATA, in code units
inline constexpr int kMaxModelValueChars = 1024;      // a value (text or attribute) taken from the model
inline constexpr int kMaxModelSpaces = 100000;
inline constexpr int kMaxModelSurfaces = 500000;   // surfaces, and openings as well
inline constexpr int kMaxModelWarnings = 1000;     // said one by one; the rest are counted

// The import was cancelled (ImportControl::cancel); the caller tells nobody.
class BimCancelled : public BimError {
public:
    BimCancelled() : BimError(QStringLiteral("Импорт модели отменен")) {}
};

// Shared with a reader working in another thread: how far it is, and whether to stop.
struct ImportControl {
    std::atomic<qint64> done{0};    // bytes read
    std::atomic<qint64> total{0};   // bytes of the file; 0 while unknown
    std::atomic<bool> cancel{false};
    // Throws BimCancelled once cancel is set.
    void check() const
    {
        if (cancel.load(std::memory_order_relaxed))
            throw BimCancelled();
    }
};

// Reads the model; throws BimError naming the cause and, for a syntax error, the line, and
// BimCancelled when `control` asks it to stop.
BuildingModel readGbXml(QIODevice &device, ImportControl *control = nullptr);
BuildingModel readGbXml(const QByteArray &bytes);
// Opens the file and reads it; a file larger than kMaxModelBytes is refused unread.
BuildingModel readGbXmlFile(const QString &path, ImportControl *control = nullptr);

// Whether the bytes begin like XML (after a byte-order mark and white space, a '<'), which tells a
// model from a JSON project.
bool looksLikeXml(const QByteArray &head);

// A name of a model (storey, space, construction) as a project holds it: control characters, line
// and paragraph separators, noncharacters and halves of a character become blanks, and then runs of
// blanks one; `changed` tells whether there was any. A name without them is returned as it is.
QString cleanModelName(const QString &text, bool *changed = nullptr);

// Factor from a gbXML length or area unit to metres or m²; nullopt for a name it does not know.
std::optional<double> lengthUnitFactor(const QString &unit);
std::optional<double> areaUnitFactor(const QString &unit);

}   // namespace kelvara
