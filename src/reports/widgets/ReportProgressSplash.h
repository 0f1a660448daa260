#pragma once
// ReportProgressSplash: the small stay-on-top window "Подготовка отчета..." shown while a report is
// prepared and previewed. It has no behaviour of its own; the report commands show and close it.

#include <QWidget>

namespace kelvara {

class ReportProgressSplash : public QWidget {
    Q_OBJECT
public:
    explicit ReportProgressSplash(QWidget *parent = nullptr);

    // Shows the window centred on the screen and paints it at once.
    void showCentred();
};

}   // namespace kelvara
