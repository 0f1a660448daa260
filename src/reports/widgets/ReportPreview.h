#pragma once
// ReportPreview: the modal preview of a prepared report. The pages are drawn by the report
// painter, as they print, one under the other; the tool bar prints through the system dialog,
// exports to PDF, HTML, ODT and RTF, zooms (opening at 100 %) and moves between pages.
// Keys: PgUp/PgDn scroll, Ctrl+PgUp/Ctrl+PgDn and Home/End move between pages, Ctrl++ / Ctrl+- zoom,
// Ctrl+P prints, Ctrl+S exports, Esc closes; Ctrl with the mouse wheel zooms.

#include "reports/Report.h"

#include <QDialog>

class QComboBox;
class QLabel;
class QScrollArea;
class QSpinBox;

namespace kelvara {

class UserPrompt;
class ReportPageView;

class ReportPreview : public QDialog {
    Q_OBJECT
public:
    ReportPreview(const Report &report, UserPrompt *prompt, const QString &title, QWidget *parent = nullptr);

    double zoom() const;   // 1.0 = 100 %
    void setZoom(double zoom);
    int currentPage() const;   // from 0
    void goToPage(int page);
    int pageCount() const;

    // Export with a chosen file (the format from the filter); false if cancelled or failed.
    bool exportReport();
    void print();

signals:
    // An export wrote the report to `path`.
    void exported(const QString &path);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void updatePageBox();
    void zoomBy(int steps);

    const Report &m_report;
    UserPrompt *m_prompt;
    QString m_title;
    ReportPageView *m_view = nullptr;
    QScrollArea *m_scroll = nullptr;
    QComboBox *m_zoomBox = nullptr;
    QSpinBox *m_pageBox = nullptr;
    QLabel *m_pageCount = nullptr;
    int m_current = 0;
    bool m_scrolling = false;   // a scroll of goToPage, not of the user
};

}   // namespace kelvara
