#include "calc/widgets/GainDiagramDialog.h"

#include "platform/Table.h"
#include "platform/UserPrompt.h"

#include <QChartView>
#include <QLineSeries>
#include <QMenuBar>
#include <QVBoxLayout>

namespace kelvara {

GainDiagramDialog::GainDiagramDialog(UserPrompt *prompt, QWidget *parent)
    : QDialog(parent), m_prompt(prompt)
{
    setWindowTitle(QStringLiteral("Диаграмма теплопритоков"));
    m_menuBar = new QMenuBar(this);
    m_view = new QChartView(this);
    for (auto &s : m_series) {
        s = new QLineSeries;
        m_view->chart()->addSeries(s);
    }
    auto *layout = new QVBoxLayout(this);
    layout->setMenuBar(m_menuBar);
    layout->addWidget(m_view);
}

GainDiagramDialog::~GainDiagramDialog() = default;

void GainDiagramDialog::showFor(const HeatGainState &state, const Table &)
{
    fill(state);
    exec();
}

void GainDiagramDialog::fill(const HeatGainState &) {}
void GainDiagramDialog::saveAs() {}
void GainDiagramDialog::copyToClipboard() {}

QString GainDiagramDialog::withExtension(const QString &fileName, const QString &ext)
{
    if (fileName.right(3).compare(ext, Qt::CaseInsensitive) == 0)
        return fileName;
    return fileName + QLatin1Char('.') + ext;
}

bool GainDiagramDialog::saveImage(const QString &, const QString &) const { return false; }
QChart *GainDiagramDialog::chart() const { return m_view->chart(); }

} // namespace kelvara
