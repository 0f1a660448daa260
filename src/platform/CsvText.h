#pragma once
// Text cells of the CSV files the program writes for spreadsheets. A spreadsheet reads a cell
// that begins with "=", "+", "-" or "@" (or a tab or a carriage return before one) as a formula, so
// a room name such as =HYPERLINK(...) would run when the file is opened: such a text gets a leading
// apostrophe, which spreadsheets show as text and do not display. Numbers are written as numbers
// and never pass through here.

#include <QString>

namespace kelvara {

// The text with a leading apostrophe when it begins with = + - @, a tab or a carriage return.
QString spreadsheetText(const QString &text);

}   // namespace kelvara
