#!/usr/bin/env python3
"""Builds the reference folder data/Xml_db from the reference CSV files.

Every file of Xml_db is written as an XML data packet:

    <?xml version="1.0" encoding="UTF-8" standalone="yes"?>
    <DATAPACKET Version="2.0"><METADATA><FIELDS>
    <FIELD attrname="City" fieldtype="string" WIDTH="25"/>
    ...
    </FIELDS><PARAMS/></METADATA><ROWDATA>
    <ROW City="..." .../>
    </ROWDATA></DATAPACKET>

Field types: Text -> string + WIDTH, Integer -> i4, Float -> r8 (Python repr), Boolean -> boolean
("TRUE"/"FALSE"), Date -> date (YYYYMMDD), Bytes -> bin.hex SUBTYPE="Binary", Picture -> bin.hex
SUBTYPE="Graphics". A field name that is not a valid XML name keeps its real name in `fieldname`
and gets a valid `attrname` used by the rows. Empty values are left out of a row. Calculated fields
(K_TP of the construction catalogs) are not stored.

The construction catalogs carry each construction's layer table in BASE_BLOB as a binary table
packet (see `layer_packet`).

Usage:  python3 tools/make_xml_db.py [REFDATA_DIR] [--out DIR] [--keep-band-68]
        REFDATA_DIR defaults to ../shared/refdata relative to the repository root,
        --out defaults to data/Xml_db of the repository.

Python 3 standard library only. The output is deterministic: running it twice gives the same bytes.
"""
import argparse
import csv
import os
import re
import struct
import sys
import zlib
from decimal import Decimal, ROUND_HALF_EVEN

REPO = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))

# ---------------------------------------------------------------------------------------------
# Table layouts of the Xml_db files: (name, type, width). Types: Text, Integer, Float, Boolean,
# Date, Bytes, Picture. Calculated fields are marked with type "Calc" and never written.
# ---------------------------------------------------------------------------------------------

HOURS = list(range(6, 19))

CITY_FIELDS = [("City", "Text", 25), ("Shirota", "Integer", 0), ("RashetT", "Float", 0),
               ("T95", "Float", 0), ("T98", "Float", 0), ("ABSMAX", "Float", 0),
               ("AMP", "Float", 0), ("MIDMAX", "Float", 0), ("Vlaga", "Integer", 0),
               ("Skorost", "Float", 0),
               # optional trailing fields: geographic latitude and longitude in degrees, read only by
               # the map generator (the program reads fields 1..9 by position)
               ("GeoShirota", "Float", 0), ("GeoDolgota", "Float", 0),
               # cold period (coldest five-day period at 0.92 and 0.98, January wind, the period
               # with a mean daily temperature <= 8 C) and the warmest month's humidity at 15 h
               ("T5_092", "Float", 0), ("T5_098", "Float", 0), ("Vjan", "Float", 0),
               ("Zot", "Integer", 0), ("Tot", "Float", 0), ("Vlaga15", "Integer", 0)]

SOLAR_ORIENT = ["S", "SV", "V", "UV", "U", "UZ", "SZ", "Z"]   # stored order: SZ before Z
SUMRAD_FIELDS = [("Chas", "Integer", 0)]
for _o in SOLAR_ORIENT:
    SUMRAD_FIELDS += [("Int" + _o, "Integer", 0), ("Ten" + _o, "Boolean", 0)]
SUMRAD_FIELDS.append(("IntG", "Integer", 0))

RATIO_FIELDS = [("Shirota", "Integer", 0)] + [
    ("Int" + o, "Float", 0) for o in ["S", "SV", "V", "UV", "U", "UZ", "Z", "SZ", "G"]]

MATERIAL_FIELDS = [("Name", "Text", 150), ("Plotnost", "Float", 0), ("LambdaA", "Float", 0),
                   ("LambdaB", "Float", 0), ("Teploemkost", "Float", 0)]

CONSTRUCTION_FIELDS = [("NAME_OGR", "Text", 100), ("K_TP", "Calc", 0), ("MASSA_UD", "Float", 0),
                       ("BASE_BLOB", "Bytes", 0), ("RATIO_L", "Float", 0), ("DOP", "Float", 0)]

# The layout has three glazing fields; the glazing dialog also shows Kzatenenija when the file
# provides it, and the catalog CSV has it, so it is stored as a fourth field.
GLAZING_FIELDS = [("Typ", "Text", 100), ("Teploperedacha", "Float", 0),
                  ("Teplopropuskanie", "Float", 0), ("Kzatenenija", "Float", 0)]

SHADING_FIELDS = [("Konsrukcia", "Text", 100), ("Ksolnce", "Float", 0), ("Kten", "Float", 0),
                  ("Kteploperedacha", "Float", 0), ("r", "Float", 0)]

ROOF_ETD_FIELDS = [("Vid_Pokrytija", "Text", 20), ("Ves_pokrytija", "Text", 20)] + [
    ("Chas%d" % h, "Float", 0) for h in HOURS]

WALL_ETD_FIELDS = [("Orientacija", "Text", 20)] + [(str(h), "Float", 0) for h in HOURS]

TILT_FIELDS = [("Ugol", "Integer", 0), ("K3", "Float", 0), ("K4", "Float", 0)]

ROOMNAME_FIELDS = [("RoomName", "Text", 25), ("RoomTemp", "Integer", 0),
                   ("RoomLightInt", "Integer", 0)]

FLOOR_TEMPLATE_FIELDS = [("Шаблон этажа", "Text", 30), ("Позиция", "Integer", 0)]

ADDRESSBOOK_FIELDS = [("Исполнитель", "Text", 70), ("Адрес проекта", "Text", 70),
                      ("Компания", "Text", 70), ("Дата", "Date", 0), ("Фото", "Picture", 0)]

EQUIPMENT_FIELDS = [("Naimenovanie", "Text", 30), ("Teplopritok", "Integer", 0),
                    ("Num", "Float", 0)]

STANDARD_FIELDS = [("Nazvanie", "Text", 50), ("Shirina", "Float", 0), ("Dlina", "Float", 0),
                   ("Area", "Float", 0)]

PEOPLE_FIELDS = [("Temp", "Integer", 0), ("Qsence", "Integer", 0), ("Qfull", "Integer", 0),
                 ("Wlaga", "Integer", 0)]

# Layer table of the layer dialog, serialized into BASE_BLOB.
# (name, packet type code, size)
LAYER_FIELDS = [("SLOY_NAME", 4, 150), ("TOLSHINA", 3, 0), ("LAMBDA_A", 3, 0), ("LAMBDA_B", 3, 0),
                ("RATIO_L", 3, 0), ("PLOTNOST", 1, 0), ("TEPLOEMKOST", 3, 0), ("MASSA_UD", 3, 0),
                ("INDEX_DATA", 1, 0)]

SUMRAD_BANDS = [24, 32, 40, 44, 48, 52, 56, 60, 64]
RATIO_BANDS = [24, 32, 36, 40, 44, 48, 52, 56, 60, 64]
KCALH_TO_W = Decimal("1.163")      # 1 kcal/h = 1.163 W

MATERIAL_GROUPS = 5

# ---------------------------------------------------------------------------------------------
# Helpers
# ---------------------------------------------------------------------------------------------


class DataError(Exception):
    pass


def read_csv(path):
    with open(path, encoding="utf-8", newline="") as f:
        rows = list(csv.DictReader(f))
    if not rows:
        raise DataError("%s: no data rows" % path)
    return rows


def round_half_even(value, places=0):
    """Round a number given as text or Decimal to `places` decimals, halves to even."""
    q = Decimal(1).scaleb(-places)
    return Decimal(value).quantize(q, rounding=ROUND_HALF_EVEN)


_TRANSLIT = {
    "а": "a", "б": "b", "в": "v", "г": "g", "д": "d", "е": "e", "ё": "e", "ж": "zh", "з": "z",
    "и": "i", "й": "j", "к": "k", "л": "l", "м": "m", "н": "n", "о": "o", "п": "p", "р": "r",
    "с": "s", "т": "t", "у": "u", "ф": "f", "х": "h", "ц": "c", "ч": "ch", "ш": "sh",
    "щ": "shch", "ъ": "", "ы": "y", "ь": "", "э": "e", "ю": "yu", "я": "ya",
}

_XML_NAME = re.compile(r"[^\W\d][\w.\-]*\Z")


def is_xml_name(name):
    return bool(_XML_NAME.match(name)) and not name.lower().startswith("xml")


def attr_name_for(name, taken):
    """A valid, unique XML name for a field name that is not one itself."""
    if name and name[0].isdigit() and name.isdigit():
        base = "F" + name
    else:
        out = []
        for ch in name:
            low = ch.lower()
            if low in _TRANSLIT:
                t = _TRANSLIT[low]
                out.append(t.capitalize() if ch != low and t else t)
            elif ch.isascii() and (ch.isalnum() or ch == "_"):
                out.append(ch)
            else:
                out.append("_")
        base = re.sub(r"_+", "_", "".join(out)).strip("_") or "F"
        if not is_xml_name(base):
            base = "F_" + base
    candidate, n = base, 2
    while candidate in taken:
        candidate = "%s_%d" % (base, n)
        n += 1
    return candidate


def escape_attr(text):
    return (text.replace("&", "&amp;").replace("<", "&lt;").replace(">", "&gt;")
            .replace('"', "&quot;").replace("\n", "&#10;").replace("\r", "&#13;")
            .replace("\t", "&#9;"))


def fmt_float(value):
    v = float(value)
    if v != v or v in (float("inf"), float("-inf")):
        raise DataError("not a finite number: %r" % value)
    if v == 0:
        v = 0.0            # no negative zero in the files
    return repr(v)


def parse_int(text, where):
    t = text.strip()
    if not re.fullmatch(r"[+-]?\d+", t):
        raise DataError("%s: not a whole number: %r" % (where, text))
    return int(t)


def parse_float(text, where):
    try:
        return float(text.strip())
    except ValueError:
        raise DataError("%s: not a number: %r" % (where, text)) from None


def parse_bool(text, where):
    t = text.strip().lower()
    if t in ("true", "1", "yes"):
        return True
    if t in ("false", "0", "no"):
        return False
    raise DataError("%s: not a boolean: %r" % (where, text))


def sort_key_text(s):
    # Case-insensitive order with ё next to е, close to the table engine's text order.
    return s.casefold().replace("ё", "е"), s


class Packet:
    """One Xml_db file: its stored fields and rows (dicts of field name -> value)."""

    def __init__(self, filename, fields, rows):
        self.filename = filename
        self.fields = [f for f in fields if f[1] != "Calc"]
        self.rows = rows
        names = [f[0] for f in self.fields]
        for i, row in enumerate(rows):
            unknown = set(row) - set(names)
            if unknown:
                raise DataError("%s row %d: unknown fields %s" % (filename, i + 1, sorted(unknown)))

    def render(self):
        taken = {f[0] for f in self.fields if is_xml_name(f[0])}
        attr = {}
        out = ['<?xml version="1.0" encoding="UTF-8" standalone="yes"?>\n',
               '<DATAPACKET Version="2.0"><METADATA><FIELDS>\n']
        for name, ftype, width in self.fields:
            if is_xml_name(name):
                a = name
                head = '<FIELD attrname="%s"' % escape_attr(a)
            else:
                a = attr_name_for(name, taken)
                taken.add(a)
                head = '<FIELD fieldname="%s" attrname="%s"' % (escape_attr(name), a)
            attr[name] = a
            if ftype == "Text":
                tail = ' fieldtype="string" WIDTH="%d"/>' % width
            elif ftype == "Integer":
                tail = ' fieldtype="i4"/>'
            elif ftype == "Float":
                tail = ' fieldtype="r8"/>'
            elif ftype == "Boolean":
                tail = ' fieldtype="boolean"/>'
            elif ftype == "Date":
                tail = ' fieldtype="date"/>'
            elif ftype == "Bytes":
                tail = ' fieldtype="bin.hex" SUBTYPE="Binary"/>'
            elif ftype == "Picture":
                tail = ' fieldtype="bin.hex" SUBTYPE="Graphics"/>'
            else:
                raise DataError("unknown field type %s" % ftype)
            out.append(head + tail + "\n")
        out.append("</FIELDS><PARAMS/></METADATA><ROWDATA>\n")
        for i, row in enumerate(self.rows):
            parts = []
            for name, ftype, width in self.fields:
                v = row.get(name)
                if v is None or v == "":
                    continue
                where = "%s row %d field %s" % (self.filename, i + 1, name)
                if ftype == "Text":
                    s = str(v)
                    if len(s.encode("utf-16-le")) // 2 > width:
                        raise DataError("%s: longer than %d characters: %r" % (where, width, s))
                elif ftype == "Integer":
                    if not isinstance(v, int) or isinstance(v, bool) or not -2**31 <= v < 2**31:
                        raise DataError("%s: not a 32-bit integer: %r" % (where, v))
                    s = str(v)
                elif ftype == "Float":
                    s = fmt_float(v)
                elif ftype == "Boolean":
                    s = "TRUE" if v else "FALSE"
                elif ftype == "Date":
                    s = v.strftime("%Y%m%d")
                else:
                    s = bytes(v).hex().upper()
                parts.append(' %s="%s"' % (attr[name], escape_attr(s)))
            out.append("<ROW" + "".join(parts) + "/>\n")
        out.append("</ROWDATA></DATAPACKET>\n")
        return "".join(out)


# ---------------------------------------------------------------------------------------------
# Binary table packet of the layer table (BASE_BLOB)
# ---------------------------------------------------------------------------------------------


def _utf16(s):
    return s.encode("utf-16-le")


def layer_packet(rows):
    """Serializes the layer table: magic "KVTB", u16 version 1, u32 field count, per field
    (u16 name length in UTF-16 units, UTF-16LE name, u8 type, i32 size, u8 flags), i32 next
    auto-increment, u32 row count, per row and stored field u8 present + value, u32 CRC-32 of all
    bytes before it. Little-endian."""
    b = bytearray(b"KVTB")
    b += struct.pack("<HI", 1, len(LAYER_FIELDS))
    for name, code, size in LAYER_FIELDS:
        n = _utf16(name)
        b += struct.pack("<H", len(n) // 2) + n + struct.pack("<BiB", code, size, 0)
    b += struct.pack("<iI", 1, len(rows))
    for row in rows:
        for name, code, size in LAYER_FIELDS:
            v = row.get(name)
            if v is None:
                b += b"\x00"
                continue
            b += b"\x01"
            if code in (1, 2):
                b += struct.pack("<i", v)
            elif code == 3:
                b += struct.pack("<d", float(v))
            elif code == 4:
                t = _utf16(v)
                b += struct.pack("<I", len(t) // 2) + t
            else:
                raise DataError("layer field type %d not expected" % code)
    b += struct.pack("<I", zlib.crc32(bytes(b)) & 0xFFFFFFFF)
    return bytes(b)


# ---------------------------------------------------------------------------------------------
# Builders, one per kind of file
# ---------------------------------------------------------------------------------------------


def build_cities(ref, notes, keep_band_68):
    rows = []
    moved = []
    coords = {}
    for i, r in enumerate(read_csv(os.path.join(ref, "climate", "cities_latitudes.csv"))):
        w = "cities_latitudes.csv row %d" % (i + 2)
        lat, lon = parse_float(r["Latitude"], w), parse_float(r["Longitude"], w)
        if not (-90 <= lat <= 90 and -180 <= lon <= 180):
            raise DataError("%s: coordinates out of range" % w)
        coords[r["City"].strip()] = (lat, lon)
    extra = {}
    for i, r in enumerate(read_csv(os.path.join(ref, "climate", "cities_extra.csv"))):
        w = "cities_extra.csv row %d" % (i + 2)
        values = {"T5_092": parse_float(r["T5_092"], w), "T5_098": parse_float(r["T5_098"], w),
                  "Vjan": parse_float(r["Vjan"], w), "Zot": parse_int(r["Zot"], w),
                  "Tot": parse_float(r["Tot"], w), "Vlaga15": parse_int(r["Vlaga15"], w)}
        if not (-70 <= values["T5_098"] <= values["T5_092"] <= 20 and 0 <= values["Vlaga15"] <= 100
                and 0 <= values["Zot"] <= 366 and 0 <= values["Vjan"] <= 60):
            raise DataError("%s: cold-period values out of range" % w)
        extra[r["City"].strip()] = values
    for i, r in enumerate(read_csv(os.path.join(ref, "climate", "cities.csv"))):
        w = "cities.csv row %d" % (i + 2)
        band = parse_int(r["Shirota"], w)
        if band == 68 and not keep_band_68:
            band = 64
            moved.append(r["City"])
        if band not in (24, 32, 36, 40, 44, 48, 52, 56, 60, 64, 68):
            raise DataError("%s: latitude band %d not offered by the city table" % (w, band))
        rows.append({
            "City": r["City"].strip(), "Shirota": band,
            "RashetT": parse_float(r["RashetT"], w), "T95": parse_float(r["T95"], w),
            "T98": parse_float(r["T98"], w), "ABSMAX": parse_float(r["ABSMAX"], w),
            "AMP": parse_float(r["AMP"], w), "MIDMAX": parse_float(r["MIDMAX"], w),
            "Vlaga": parse_int(r["Vlaga"], w), "Skorost": parse_float(r["Skorost"], w)})
        if r["City"].strip() not in coords:
            raise DataError("%s: %s has no coordinates in cities_latitudes.csv" % (w, r["City"]))
        rows[-1]["GeoShirota"], rows[-1]["GeoDolgota"] = coords[r["City"].strip()]
        if r["City"].strip() not in extra:
            raise DataError("%s: %s has no cold-period values in cities_extra.csv" % (w, r["City"]))
        rows[-1].update(extra[r["City"].strip()])
    names = [r["City"] for r in rows]
    if len(set(n.casefold() for n in names)) != len(names):
        raise DataError("cities.csv: duplicate city names")
    rows.sort(key=lambda r: sort_key_text(r["City"]))
    notes["band68"] = moved
    return [Packet("db_klimat_rus.xml", CITY_FIELDS, rows)]


def build_sumrad(ref, notes):
    packets = []
    for band in SUMRAD_BANDS:
        src = os.path.join(ref, "climate", "solar_heat_%d.csv" % band)
        rows = []
        for i, r in enumerate(read_csv(src)):
            w = "%s row %d" % (os.path.basename(src), i + 2)
            row = {"Chas": parse_int(r["Chas"], w)}
            for o in SOLAR_ORIENT + ["G"]:
                kcal = parse_int(r["Int" + o], w)
                row["Int" + o] = int(round_half_even(Decimal(kcal) * KCALH_TO_W))
                if o != "G":
                    row["Ten" + o] = parse_bool(r["Ten" + o], w)
            rows.append(row)
        rows.sort(key=lambda r: r["Chas"])
        if [r["Chas"] for r in rows] != HOURS:
            raise DataError("%s: hours are not 6..18" % src)
        packets.append(Packet("db_sumrad%d.xml" % band, SUMRAD_FIELDS, rows))
    return packets


def build_ratios(ref, notes):
    rows = []
    for i, r in enumerate(read_csv(os.path.join(ref, "climate", "solar_ratio.csv"))):
        w = "solar_ratio.csv row %d" % (i + 2)
        row = {"Shirota": parse_int(r["Shirota"], w)}
        for f, _, _ in RATIO_FIELDS[1:]:
            row[f] = parse_float(r[f], w)
        rows.append(row)
    rows.sort(key=lambda r: r["Shirota"])
    if [r["Shirota"] for r in rows] != RATIO_BANDS:
        raise DataError("solar_ratio.csv: latitudes are not %s" % RATIO_BANDS)
    return [Packet("sol_nap_rus.xml", RATIO_FIELDS, rows)]


def load_materials(ref):
    groups = {g: [] for g in range(1, MATERIAL_GROUPS + 1)}
    by_name = {}
    for i, r in enumerate(read_csv(os.path.join(ref, "catalogs", "materials.csv"))):
        w = "materials.csv row %d" % (i + 2)
        g = parse_int(r["Group"], w)
        if g not in groups:
            raise DataError("%s: material group %d outside 1..5" % (w, g))
        row = {"Name": r["Name"].strip(), "Plotnost": parse_float(r["Plotnost"], w),
               "LambdaA": parse_float(r["LambdaA"], w), "LambdaB": parse_float(r["LambdaB"], w),
               "Teploemkost": parse_float(r["Teploemkost"], w)}
        if row["LambdaA"] <= 0:
            raise DataError("%s: conductivity must be positive" % w)
        if row["Name"] in by_name:
            raise DataError("%s: duplicate material name %r" % (w, row["Name"]))
        by_name[row["Name"]] = (row, r["Plotnost"].strip())
        groups[g].append(row)
    return groups, by_name


def build_materials(ref, notes):
    groups, _ = load_materials(ref)
    packets = []
    for g in range(1, MATERIAL_GROUPS + 1):
        rows = sorted(groups[g], key=lambda r: sort_key_text(r["Name"]))
        packets.append(Packet("db_stroybase%d.xml" % g, MATERIAL_FIELDS, rows))
    return packets


def build_constructions(ref, notes):
    _, materials = load_materials(ref)
    entries = {"wall": [], "roof": []}   # list of (name, [layer rows]) in CSV order
    index = {}
    for i, r in enumerate(read_csv(os.path.join(ref, "catalogs", "constructions.csv"))):
        w = "constructions.csv row %d" % (i + 2)
        kind = r["Kind"].strip()
        if kind not in entries:
            raise DataError("%s: kind %r is neither wall nor roof" % (w, kind))
        name = r["Name"]
        key = (kind, name)
        if key not in index:
            index[key] = (name, [], [])
            entries[kind].append(index[key])
        layer_no = parse_int(r["Layer"], w)
        mat = r["Material"].strip()
        if mat not in materials:
            raise DataError("%s: material %r not in materials.csv" % (w, mat))
        thickness = parse_float(r["Thickness"], w)
        if thickness <= 0:
            raise DataError("%s: thickness must be positive" % w)
        index[key][2].append(layer_no)
        material, plotnost_text = materials[mat]
        plotnost = int(round_half_even(plotnost_text))      # the layer keeps a whole density
        lam = material["LambdaA"]
        index[key][1].append({
            "SLOY_NAME": mat, "TOLSHINA": thickness, "LAMBDA_A": lam,
            "RATIO_L": thickness / lam, "PLOTNOST": plotnost,
            "MASSA_UD": plotnost * thickness, "INDEX_DATA": 1})
    packets = []
    summary = []
    for kind, filename in (("wall", "db_tip_stenycomposit.xml"),
                           ("roof", "db_tip_krovcomposit.xml")):
        rows = []
        for name, layers, numbers in entries[kind]:
            if sorted(numbers) != list(range(1, len(numbers) + 1)):
                raise DataError("constructions.csv: layers of %r are not numbered 1..n" % name)
            layers = [l for _, l in sorted(zip(numbers, layers), key=lambda p: p[0])]
            ratio = 0.0
            mass = 0.0
            for l in layers:               # the dialog's SUM aggregates, in row order
                ratio += l["RATIO_L"]
                mass += l["MASSA_UD"]
            rows.append({"NAME_OGR": name, "MASSA_UD": mass, "BASE_BLOB": layer_packet(layers),
                         "RATIO_L": ratio})
            summary.append((kind, name, len(layers), ratio, mass))
        packets.append(Packet(filename, CONSTRUCTION_FIELDS, rows))
    notes["constructions"] = summary
    return packets


def build_simple(ref, notes):
    packets = []

    def conv(src, fields, keys=None, sort=None):
        rows = []
        for i, r in enumerate(read_csv(src)):
            w = "%s row %d" % (os.path.basename(src), i + 2)
            row = {}
            for name, ftype, width in fields:
                text = (r.get(name) if keys is None else r.get(keys.get(name, name)))
                if text is None:
                    raise DataError("%s: column %s missing" % (w, name))
                text = text.strip()
                if text == "":
                    continue
                if ftype == "Text":
                    row[name] = text
                elif ftype == "Integer":
                    row[name] = parse_int(text, w)
                elif ftype == "Float":
                    row[name] = parse_float(text, w)
                else:
                    raise DataError("unexpected type %s" % ftype)
            rows.append(row)
        if sort:
            rows.sort(key=sort)
        return rows

    cat = os.path.join(ref, "catalogs")
    env = os.path.join(ref, "envelope")
    text_key = lambda f: (lambda r: sort_key_text(r[f]))

    packets.append(Packet("db_tip_svetoproz.xml", GLAZING_FIELDS,
                          conv(os.path.join(cat, "glazing.csv"), GLAZING_FIELDS,
                               sort=text_key("Typ"))))
    packets.append(Packet("db_tip_zashity.xml", SHADING_FIELDS,
                          conv(os.path.join(cat, "shading.csv"), SHADING_FIELDS,
                               sort=text_key("Konsrukcia"))))
    packets.append(Packet("db_standart_ograda.xml", STANDARD_FIELDS,
                          conv(os.path.join(cat, "standard_surfaces.csv"), STANDARD_FIELDS,
                               sort=text_key("Nazvanie"))))
    packets.append(Packet("db_roomname.xml", ROOMNAME_FIELDS,
                          conv(os.path.join(cat, "roomnames.csv"), ROOMNAME_FIELDS,
                               sort=text_key("RoomName"))))
    packets.append(Packet("db_floor_template.xml", FLOOR_TEMPLATE_FIELDS,
                          conv(os.path.join(cat, "floor_templates.csv"), FLOOR_TEMPLATE_FIELDS,
                               sort=lambda r: r["Позиция"])))
    packets.append(Packet("db_dopistochnik.xml", EQUIPMENT_FIELDS,
                          conv(os.path.join(cat, "equipment.csv"), EQUIPMENT_FIELDS,
                               sort=text_key("Naimenovanie"))))
    packets.append(Packet("db_addressbook.xml", ADDRESSBOOK_FIELDS, []))
    packets.append(Packet("db_equalt.xml", ROOF_ETD_FIELDS,
                          conv(os.path.join(env, "roof_sun.csv"), ROOF_ETD_FIELDS,
                               sort=text_key("Vid_Pokrytija"))))
    packets.append(Packet("db_equalt_ten.xml", ROOF_ETD_FIELDS,
                          conv(os.path.join(env, "roof_shade.csv"), ROOF_ETD_FIELDS,
                               sort=text_key("Vid_Pokrytija"))))
    for src, dst in (("wall_light.csv", "db_equalT_stena_lite.xml"),
                     ("wall_mid.csv", "db_equalT_stena_mid.xml"),
                     ("wall_hard.csv", "db_equalT_stena_hard.xml")):
        packets.append(Packet(dst, WALL_ETD_FIELDS,
                              conv(os.path.join(env, src), WALL_ETD_FIELDS,
                                   sort=text_key("Orientacija"))))
    packets.append(Packet("db_ugol_korect.xml", TILT_FIELDS,
                          conv(os.path.join(env, "tilt.csv"), TILT_FIELDS,
                               sort=lambda r: r["Ugol"])))

    # Equipment: every field is required by the equipment list.
    for r in packets[5].rows:
        if len(r) != 3:
            raise DataError("equipment.csv: a row has an empty cell: %r" % r)

    # People: one file per activity, rows by ascending temperature.
    people = {a: [] for a in range(4)}
    for i, r in enumerate(read_csv(os.path.join(env, "people.csv"))):
        w = "people.csv row %d" % (i + 2)
        a = parse_int(r["Activity"], w)
        if a not in people:
            raise DataError("%s: activity %d outside 0..3" % (w, a))
        people[a].append({f: parse_int(r[f], w) for f, _, _ in PEOPLE_FIELDS})
    for a in range(4):
        rows = sorted(people[a], key=lambda r: r["Temp"])
        temps = [r["Temp"] for r in rows]
        if len(set(temps)) != len(temps):
            raise DataError("people.csv: activity %d repeats a temperature" % a)
        packets.append(Packet("people_%d.xml" % a, PEOPLE_FIELDS, rows))
    return packets


def build_all(ref, keep_band_68=False):
    notes = {}
    packets = []
    packets += build_cities(ref, notes, keep_band_68)
    packets += build_sumrad(ref, notes)
    packets += build_ratios(ref, notes)
    packets += build_materials(ref, notes)
    packets += build_constructions(ref, notes)
    packets += build_simple(ref, notes)
    return packets, notes


def main(argv=None):
    ap = argparse.ArgumentParser(description="Build data/Xml_db from the reference CSV files.")
    ap.add_argument("refdata", nargs="?",
                    default=os.path.normpath(os.path.join(REPO, "..", "shared", "refdata")))
    ap.add_argument("--out", default=os.path.join(REPO, "data", "Xml_db"))
    ap.add_argument("--keep-band-68", action="store_true",
                    help="keep latitude band 68 in the city table (no solar table exists for it)")
    args = ap.parse_args(argv)
    try:
        packets, notes = build_all(args.refdata, args.keep_band_68)
    except (DataError, OSError, KeyError) as e:
        print("make_xml_db: %s" % e, file=sys.stderr)
        return 1
    os.makedirs(args.out, exist_ok=True)
    for p in packets:
        data = p.render().encode("utf-8")
        path = os.path.join(args.out, p.filename)
        tmp = path + ".tmp"
        with open(tmp, "wb") as f:
            f.write(data)
        os.replace(tmp, path)
        print("%-28s %3d rows" % (p.filename, len(p.rows)))
    if notes.get("band68"):
        print("band 68 mapped to 64: %s" % ", ".join(notes["band68"]))
    return 0


if __name__ == "__main__":
    sys.exit(main())
