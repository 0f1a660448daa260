#pragma once
// LayerTable: the layer table TeploTable of the layer dialog — one row per layer of a
// wall or roof construction, with no file of its own: its content travels in the catalog entry's
// BASE_BLOB as a table packet (Table::saveToBytes).
//
// Posting a layer computes RATIO_L = δ / λ and MASSA_UD = ρ × δ and stores them in the row (an
// empty operand gives an empty result; a conductivity that is zero or negative gives an empty
// RATIO_L instead of a division by zero). The aggregates MASSAUD_SUM, SUM_RATIO and
// SUM_INDEX_DATA sum the layers. Storing a construction into a catalog checks the thickness of
// every layer and the conductivity of every layer first; a refused construction changes nothing.

#include "platform/Table.h"

#include <QString>

#include <optional>

namespace kelvara {

class LayerTable : public Table {
    Q_OBJECT
public:
    // Field positions.
    enum Field { SLOY_NAME, TOLSHINA, LAMBDA_A, LAMBDA_B, RATIO_L, PLOTNOST, TEPLOEMKOST, MASSA_UD, INDEX_DATA };

    explicit LayerTable(QObject *parent = nullptr);

    // The three sums over all layers; empty while there are no layers.
    std::optional<double> massSum() const;    // MASSAUD_SUM
    std::optional<double> ratioSum() const;   // SUM_RATIO
    std::optional<double> indexSum() const;   // SUM_INDEX_DATA

    // The rule of the thickness column: INDEX_DATA = 1 when the thickness is set and greater
    // than 0, else 0, and the row being edited is posted at once (recomputing the row).
    void applyThicknessRule();
    // Every layer's computed fields current again (the layer dialog walks the table on showing);
    // the first layer becomes current.
    void refreshComputed();

    // Appends a layer from a material of the materials base (Name, Plotnost, LambdaA): density
    // rounded to a whole number (halves to even), thickness empty, INDEX_DATA 0; posted.
    // Throws TableError (nothing appended) when the conductivity is empty, zero or negative or the
    // density is empty or negative: such a layer has no thermal resistance or mass.
    void appendMaterial(const QString &name, const QVariant &density, const QVariant &lambdaA);
    // While a layer is being appended its fields are the append's, not the user's: the thickness
    // rule (post at once) must wait for the append's own post.
    bool isAppending() const { return m_appending; }
    static QString materialRefusal(const QString &name, const QVariant &density, const QVariant &lambdaA);

    // Replaces the layers with a serialized layer list (BASE_BLOB). Throws TableError when the
    // block cannot be read; the table is then unchanged.
    void loadLayers(const QByteArray &blob);
    QByteArray serialize() const { return saveToBytes(); }

    // Why the layers cannot be stored, or empty: the thickness message when a
    // thickness is empty, zero or negative or there are no layers; a message naming the layer when
    // a conductivity is empty, zero or negative.
    QString validationError() const;
    static QString thicknessMessage();

    // Stores the construction: in the catalog (walls or roofs) a new
    // entry is inserted at the current position (add) or the current entry is edited, with
    // BASE_BLOB, MASSA_UD = MASSAUD_SUM, RATIO_L = SUM_RATIO and NAME_OGR = name, and posted.
    // Throws TableError when the catalog refuses (the edit is then cancelled).
    void storeInto(Table &catalog, bool add, const QString &name) const;

private:
    void computeRow(Table &t);
    bool m_appending = false;
};

// The names of the five material groups, 1..5 ("Строительные материалы", ...).
QString materialGroupCaption(int group);

}   // namespace kelvara
