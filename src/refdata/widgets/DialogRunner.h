#pragma once
// How a dialog shows another dialog modally: the program runs exec(); tests replace it to fill the
// dialog and press its buttons (as MainWindow::runDialog).

#include <QDialog>

#include <functional>

namespace kelvara {

using DialogRunner = std::function<int(QDialog &)>;

inline DialogRunner execRunner()
{
    return [](QDialog &d) { return d.exec(); };
}

}   // namespace kelvara
