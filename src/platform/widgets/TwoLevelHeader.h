#pragma once
// TwoLevelHeader: a horizontal grid header with titles in up to two levels. A column with a lower
// title shows it in the lower band, and neighbouring columns that share an upper title show that
// title once across them; a column without a lower title fills both bands. Titles wrap.
// Reads TableModel::UpperTitleRole / LowerTitleRole.

#include <QHeaderView>

namespace kelvara {

class TwoLevelHeader : public QHeaderView {
    Q_OBJECT
public:
    explicit TwoLevelHeader(QWidget *parent = nullptr);

    QSize sizeHint() const override;
    // Makes the header as tall as its wrapped titles need at the current column widths.
    void fitHeight();

protected:
    void paintSection(QPainter *painter, const QRect &rect, int logicalIndex) const override;
    QSize sectionSizeFromContents(int logicalIndex) const override;

private:
    QString upper(int logical) const;
    QString lower(int logical) const;
    int textHeight(const QString &text, int width) const;
    int upperBandHeight() const;
    int spanOf(int logical) const;
    int neededHeight() const;
    void paintCell(QPainter *painter, const QRect &rect, const QString &text, int logical) const;
};

}   // namespace kelvara
