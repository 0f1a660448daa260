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

    // Opens a page of the help and brings the window forward; false when the page does not exist.
    bool showPage(const QString &file);
    QTextBrowser *browser() const { return m_browser; }

private:
    QTextBrowser *m_browser = nullptr;
    QString m_home;
};

} // namespace kelvara
