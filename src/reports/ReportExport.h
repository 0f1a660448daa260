#pragma once
// Exports of prepared report pages: PDF (the painted pages), HTML, OpenDocument text and RTF.
//
// HTML places every item of a page where it is printed (text stays text; charts and pictures are
// embedded pictures painted by the report painter), each page in its size and orientation.
// OpenDocument text and RTF are for word processors, where text flows: each page of the report
// starts a new page in its own page style (paper, orientation, margins, footer with the page
// number) and its items become tables inside the margins (ReportFlow).
//
// A file is written completely or not at all: the content goes to a temporary file beside the
// target, which replaces the target only when everything was written.

#include "reports/Report.h"

#include <QString>

#include <functional>
#include <optional>
#include <vector>

namespace kelvara {

enum class ReportFormat { Pdf, Html, Odt, Rtf };

// The format of a file name's extension (.pdf, .html/.htm, .odt, .rtf), case-insensitive.
std::optional<ReportFormat> reportFormatOf(const QString &fileName);

// Writes the pages; throws ReportError with a user text if the file cannot be written.
void exportReport(const std::vector<PreparedPage> &pages, const QString &path, ReportFormat format,
                  const QString &title, const std::function<void()> &progress = {});

// The texts of the formats, for tests and for the preview's export.
QByteArray reportHtml(const std::vector<PreparedPage> &pages, const QString &title);
QByteArray reportRtf(const std::vector<PreparedPage> &pages, const QString &title = {},
                     const std::function<void()> &progress = {});
QByteArray reportOdt(const std::vector<PreparedPage> &pages, const QString &title,
                     const std::function<void()> &progress = {});

}   // namespace kelvara
