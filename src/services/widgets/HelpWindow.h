#pragma once
// HelpWindow: the program's help, the HTML pages of the "Help" folder, in a window of its own with
// back, forward and contents. Links to the web open in the browser.

#include <QWidget>

class QTextBrowser;

namespace kelvara {

class HelpWindow : public QWidget {
    Q_OBJECT
public:
    explicit HelpWindow(QWidget *parent = nullptr);

    // Opens a page of the help ("walls.html#roof": at that heading) and brings the window forward;
    // false when the page does not exist.
    bool showPage(const QString &file);
    // The page "Содержание" opens (none: the first page shown).
    void setContentsPage(const QString &file) { m_contents = file; }
    QTextBrowser *browser() const { return m_browser; }

private:
    QTextBrowser *m_browser = nullptr;
    QString m_home;
    QString m_contents;
};

}   // namespace kelvara
