#include "bim/GbXmlReader.h"

#include "platform/XmlErrorText.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>
#include <QXmlStreamReader>

#include <cmath>

namespace kelvara {

std::optional<double> lengthUnitFactor(const QString &unit)
{
    static const QHash<QString, double> factors{
        {QStringLiteral("Feet"), 0.3048},        {QStringLiteral("Inches"), 0.0254},
        {QStringLiteral("Meters"), 1.0},         {QStringLiteral("Millimeters"), 0.001},
        {QStringLiteral("Centimeters"), 0.01},   {QStringLiteral("Kilometers"), 1000.0},
        {QStringLiteral("Miles"), 1609.344},     {QStringLiteral("Yards"), 0.9144},
    };
    const auto it = factors.constFind(unit);
    return it == factors.cend() ? std::nullopt : std::optional<double>(*it);
}

std::optional<double> areaUnitFactor(const QString &unit)
{
    static const QHash<QString, double> factors{
        {QStringLiteral("SquareFeet"), 0.09290304},        {QStringLiteral("SquareInches"), 0.00064516},
        {QStringLiteral("SquareMeters"), 1.0},             {QStringLiteral("SquareMillimeters"), 1e-6},
        {QStringLiteral("SquareCentimeters"), 1e-4},       {QStringLiteral("SquareKilometers"), 1e6},
        {QStringLiteral("SquareMiles"), 2589988.110336},   {QStringLiteral("SquareYards"), 0.83612736},
    };
    const auto it = factors.constFind(unit);
    return it == factors.cend() ? std::nullopt : std::optional<double>(*it);
}

bool looksLikeXml(const QByteArray &head)
{
    // UTF-16 with its byte-order mark: '<' is 3C 00 or 00 3C
    if (head.startsWith("\xFF\xFE") || head.startsWith("\xFE\xFF")) {
        QStringDecoder utf16(QStringConverter::Utf16);   // the mark tells the byte order
        return looksLikeXml(QString(utf16(head)).toUtf8());
    }
    int i = head.startsWith("\xEF\xBB\xBF") ? 3 : 0;
    while (i < head.size() && (head[i] == ' ' || head[i] == '\t' || head[i] == '\r' || head[i] == '\n'))
        ++i;
    return i < head.size() && head[i] == '<';
}

namespace {

// U-value units of gbXML to W/(m²·°C).
std::optional<double> uValueFactor(const QString &unit)
{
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
    if (unit == u"WattPerSquareFoot")
        return 1.0 / 0.09290304;
    return std::nullopt;
}

// Density units of gbXML to kg/m³.
std::optional<double> densityFactor(const QString &unit)
{
    if (unit.isEmpty() || unit == u"KgPerCubicM")
        return 1.0;
    if (unit == u"LbsPerCubicF")
        return 16.01846337;
    return std::nullopt;
}

class Reader {
public:
    explicit Reader(QIODevice &device) : m_xml(&device) {}

    BuildingModel read()
    {
        while (!m_xml.atEnd()) {
            switch (m_xml.readNext()) {
            case QXmlStreamReader::DTD:
                throw BimError(QStringLiteral("Файл модели содержит описание типа документа (DTD); "
                                              "такие файлы не читаются"));
            case QXmlStreamReader::EntityReference:
                throw BimError(QStringLiteral("Файл модели ссылается на сущность &%1;").arg(m_xml.name()));
            case QXmlStreamReader::StartElement: start(); break;
            case QXmlStreamReader::EndElement: end(); break;
            case QXmlStreamReader::Characters: m_text += m_xml.text(); break;
            default: break;
            }
        }
        if (m_xml.hasError()) {
            if (!m_rootSeen && m_xml.error() == QXmlStreamReader::PrematureEndOfDocumentError)
                throw BimError(QStringLiteral("Файл не является моделью gbXML: в нем нет элементов XML"));
            throw BimError(QStringLiteral("Ошибка XML в строке %1: %2").arg(m_xml.lineNumber()).arg(xmlErrorText(m_xml)));
        }
        return std::move(m_model);
    }

private:
    QString parent(int up = 1) const { return m_stack.size() > up ? m_stack.at(m_stack.size() - 1 - up) : QString(); }
    QString attr(const char *name) const { return m_xml.attributes().value(QLatin1String(name)).toString().trimmed(); }

    void start()
    {
        const QString name = m_xml.name().toString();
        m_stack.push_back(name);
        m_text.clear();
        if (m_stack.size() == 1) {
            m_rootSeen = true;
            if (name != u"gbXML")
                throw BimError(QStringLiteral("Файл не является моделью gbXML: корневой элемент <%1>").arg(name));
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
                throw BimError(QStringLiteral("Неизвестная единица длины модели: lengthUnit=\"%1\"").arg(m_model.lengthUnit));
            if (!area)
                throw BimError(QStringLiteral("Неизвестная единица площади модели: areaUnit=\"%1\"").arg(m_model.areaUnit));
            m_length = *length;
            m_area = *area;
            return;
        }
        const QString up = parent();
        if (name == u"BuildingStorey" && up == u"Building") {
            m_storey = BimStorey{attr("id"), {}, 0};
            m_inStorey = true;
        } else if (name == u"Space" && up == u"Building") {
            m_space = BimSpace{};
            m_space.id = attr("id");
            m_space.storeyRef = attr("buildingStoreyIdRef");
            m_space.conditionType = attr("conditionType");
            m_inSpace = true;
        } else if (name == u"Surface" && up == u"Campus") {
            m_surface = BimSurface{};
            m_surface.id = attr("id");
            m_surface.type = attr("surfaceType");
            m_surface.constructionRef = attr("constructionIdRef");
            m_inSurface = true;
        } else if (name == u"AdjacentSpaceId" && up == u"Surface" && m_inSurface) {
            if (m_surface.adjacentSpace.isEmpty())
                m_surface.adjacentSpace = attr("spaceIdRef");
        } else if (name == u"Opening" && up == u"Surface" && m_inSurface) {
            m_opening = BimOpening{};
            m_opening.id = attr("id");
            m_opening.type = attr("openingType");
            m_opening.windowTypeRef = attr("windowTypeIdRef");
            m_opening.constructionRef = attr("constructionIdRef");
            m_inOpening = true;
        } else if (name == u"Construction" && up == u"gbXML") {
            m_construction = BimConstruction{};
            m_thermalId = attr("id");
            m_inConstruction = true;
        } else if (name == u"WindowType" && up == u"gbXML") {
            m_windowType = BimWindowType{};
            m_thermalId = attr("id");
            m_inWindowType = true;
        } else if (name == u"Layer" && up == u"gbXML") {
            m_layerId = attr("id");
            m_layerMaterials.clear();
            m_inLayer = true;
        } else if (name == u"MaterialId" && up == u"Layer" && m_inLayer) {
            m_layerMaterials << attr("materialIdRef");
        } else if (name == u"LayerId" && up == u"Construction" && m_inConstruction) {
            m_construction.layerRefs << attr("layerIdRef");
        } else if (name == u"Material" && up == u"gbXML") {
            m_material = BimMaterial{};
            m_materialId = attr("id");
            m_inMaterial = true;
        } else if (name == u"U-value" || name == u"SolarHeatGainCoeff" || name == u"Thickness" || name == u"Density"
                   || name == u"PeopleNumber" || name == u"LightPowerPerArea" || name == u"EquipPowerPerArea") {
            m_unit = attr("unit");
        } else if (name == u"CartesianPoint" && up == u"PolyLoop" && parent(2) == u"PlanarGeometry") {
            m_coords.clear();
            m_pointBad = false;
        } else if (name == u"PolyLoop" && up == u"PlanarGeometry") {
            // one outline to a geometry: the points of a second loop would add its area again
            const auto [polygon, bad] = polygonOf(parent(2));
            m_extraLoop = polygon && !polygon->empty();
            if (m_extraLoop)
                m_model.warnings << QStringLiteral("%1 %2: второй контур геометрии не учтен")
                                        .arg(parent(2) == u"Opening" ? QStringLiteral("Проем") : parent(2) == u"Space"
                                                                                                 ? QStringLiteral("Помещение")
                                                                                                 : QStringLiteral("Поверхность"),
                                             parent(2) == u"Opening" ? m_opening.id
                                             : parent(2) == u"Space" ? m_space.id
                                                                     : m_surface.id);
        }
    }

    // The polygon a point of a planar geometry under `owner` belongs to.
    std::pair<BimPolygon *, bool *> polygonOf(const QString &owner)
    {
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
        const QString text = m_text.trimmed();
        if (name == u"Coordinate" && up == u"CartesianPoint" && parent(2) == u"PolyLoop" && parent(3) == u"PlanarGeometry") {
            if (const auto v = number())
                m_coords.push_back(*v * m_length);
            else
                m_pointBad = true;
        } else if (name == u"CartesianPoint" && up == u"PolyLoop" && parent(2) == u"PlanarGeometry") {
            const auto [polygon, bad] = polygonOf(parent(3));
            if (polygon && !m_extraLoop) {
                if (m_pointBad || m_coords.size() != 3)
                    *bad = true;
                else
                    polygon->push_back({m_coords[0], m_coords[1], m_coords[2]});
            }
        } else if (name == u"Name") {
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
            if (const auto v = number(); v && *v >= 0 && !m_space.people)
                m_space.people = *v;
        } else if ((name == u"LightPowerPerArea" || name == u"EquipPowerPerArea") && up == u"Space" && m_inSpace) {
            std::optional<double> &target = name == u"LightPowerPerArea" ? m_space.lightingPerArea : m_space.equipmentPerArea;
            const auto factor = powerPerAreaFactor(m_unit);
            const auto v = number();
            if (!target && factor && v && *v >= 0)
                target = *v * *factor;
            else if (!factor)
                m_model.warnings << QStringLiteral("Помещение \"%1\": %2 в единицах \"%3\" не учтено")
                                        .arg(m_space.id, name, m_unit);
        } else if (name == u"Thickness" && up == u"Material" && m_inMaterial) {
            const auto factor = m_unit.isEmpty() ? std::optional<double>(m_length) : lengthUnitFactor(m_unit);
            if (const auto v = number(); v && factor && *v >= 0)
                m_material.thickness = *v * *factor;
        } else if (name == u"Density" && up == u"Material" && m_inMaterial) {
            const auto factor = densityFactor(m_unit);
            if (const auto v = number(); v && factor && *v >= 0)
                m_material.density = *v * *factor;
        } else if (name == u"Layer" && m_inLayer && up == u"gbXML") {
            m_model.layers.insert(m_layerId, m_layerMaterials);
            m_inLayer = false;
        } else if (name == u"Material" && m_inMaterial && up == u"gbXML") {
            m_model.materials.insert(m_materialId, std::move(m_material));
            m_inMaterial = false;
        } else if (name == u"Area" && up == u"Space" && m_inSpace) {
            if (const auto v = number(); v && *v > 0)
                m_space.area = *v * m_area;
        } else if (name == u"Level" && up == u"BuildingStorey" && m_inStorey) {
            if (const auto v = number())
                m_storey.level = *v * m_length;
        } else if (name == u"CADModelAzimuth") {
            if (const auto v = number())
                m_model.azimuth = *v;
        } else if (name == u"U-value" && (m_inConstruction || m_inWindowType)
                   && (up == u"Construction" || up == u"WindowType")) {
            std::optional<double> &u = m_inConstruction ? m_construction.u : m_windowType.u;
            const auto factor = uValueFactor(m_unit);
            const auto v = number();
            if (!u && factor && v && *v >= 0)
                u = *v * *factor;
            else if (!u && !factor)
                m_model.warnings << QStringLiteral("Коэффициент теплопередачи \"%1\" в единицах \"%2\" не учтен")
                                        .arg(m_thermalId, m_unit);
        } else if (name == u"SolarHeatGainCoeff" && up == u"WindowType" && m_inWindowType) {
            const auto v = number();
            double factor = 1;
            if (m_unit == u"Percent")
                factor = 0.01;
            else if (!m_unit.isEmpty() && m_unit != u"Fraction")
                factor = -1;
            if (!m_windowType.shgc && v && factor > 0 && *v * factor >= 0 && *v * factor <= 1)
                m_windowType.shgc = *v * factor;
        } else if (name == u"Opening" && m_inOpening && up == u"Surface") {
            m_surface.openings.push_back(std::move(m_opening));
            m_inOpening = false;
        } else if (name == u"Surface" && m_inSurface && up == u"Campus") {
            m_model.surfaces.push_back(std::move(m_surface));
            m_inSurface = false;
        } else if (name == u"Space" && m_inSpace && up == u"Building") {
            if (m_spaceBad)
                m_space.floorPolygon.clear();
            m_spaceBad = false;
            m_model.spaces.push_back(std::move(m_space));
            m_inSpace = false;
        } else if (name == u"BuildingStorey" && m_inStorey && up == u"Building") {
            m_model.storeys.push_back(std::move(m_storey));
            m_inStorey = false;
        } else if (name == u"Construction" && m_inConstruction && up == u"gbXML") {
            m_model.constructions.insert(m_thermalId, std::move(m_construction));
            m_inConstruction = false;
        } else if (name == u"WindowType" && m_inWindowType && up == u"gbXML") {
            m_model.windowTypes.insert(m_thermalId, std::move(m_windowType));
            m_inWindowType = false;
        }
        if (!m_stack.isEmpty())
            m_stack.pop_back();
        m_text.clear();
    }

    QXmlStreamReader m_xml;
    BuildingModel m_model;
    QStringList m_stack;
    QString m_text;
    QString m_unit;
    QString m_thermalId;
    bool m_rootSeen = false;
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
    bool m_extraLoop = false;   // the points belong to a second loop of one geometry
};

} // namespace

BuildingModel readGbXml(QIODevice &device)
{
    return Reader(device).read();
}

BuildingModel readGbXml(const QByteArray &bytes)
{
    if (bytes.size() > kMaxModelBytes)
        throw BimError(QStringLiteral("Файл модели больше 200 МБ"));
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    return readGbXml(buffer);
}

BuildingModel readGbXmlFile(const QString &path)
{
    const QString shown = QDir::toNativeSeparators(path);
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw BimError(QStringLiteral("Не удается открыть файл \"%1\": %2").arg(shown, file.errorString()));
    if (file.size() > kMaxModelBytes)
        throw BimError(QStringLiteral("Файл модели \"%1\" больше 200 МБ (%2 МБ): такие модели не импортируются")
                           .arg(shown)
                           .arg(file.size() / (1024 * 1024)));
    return readGbXml(file);
}

} // namespace kelvara
