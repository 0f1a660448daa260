#pragma once
// The update list: a small INI text published by the update server, and the texts the update
// dialog cuts out of it. Pure functions over bytes and text, safe on any input.
//
// INI as the update check reads it: "[Section]" lines open sections, "Key=Value" lines give
// values; section and key names compare without regard to letter case, blanks around names and
// values are dropped, a value in double quotes loses them, lines starting with ';' or '#' are
// comments. The first occurrence of a section or key counts. UTF-8 (with or without a byte order
// mark); text that is not valid UTF-8 is read as Windows-1251.

#include <QByteArray>
#include <QString>

#include <optional>

namespace kelvara {

// A list larger than this is refused before it is read.
constexpr qint64 kMaxUpdateListBytes = 64 * 1024;

QString decodeUpdateList(const QByteArray &bytes);

struct UpdateListSection {
    bool found = false;               // the section exists
    std::optional<QString> version;   // "Version=", trimmed
    std::optional<QString> file;      // "File=", trimmed
    std::optional<QString> sha256;    // "Sha256=", trimmed: the SHA-256 of the file, in hex
};

UpdateListSection parseUpdateList(const QByteArray &bytes, const QString &section);

// The three texts of the update dialog, cut from the list as plain text and never trimmed:
// after the first "Version=" up to the first "File=" after it; after the first "File=" up to the
// first "Chg=" after it; after the first "Chg=". A missing marker gives the whole text as start.
struct UpdateTexts {
    QString version;
    QString address;
    QString changes;
};

UpdateTexts cutUpdateTexts(const QString &text);

// The text of the first section of that name as it stands in the list (its lines after the
// "[Section]" line, up to the next line that opens a section), which the dialog's texts are cut
// from, so that the offer shows the version and address of the section that was checked and never
// another section's. Empty when the list has no such section.
QString updateSectionText(const QString &text, const QString &section);

}   // namespace kelvara
