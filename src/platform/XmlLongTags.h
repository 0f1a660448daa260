#pragma once
// The XML reader of Qt compares each attribute of an element with every attribute before it, so an
// element of n attributes takes time n²: a data packet row of 40,000 fields would take minutes.
// Before such a packet is read, a start tag of more than kAttributesPerTag attributes is split: the
// element keeps the first ones, and the rest follow as empty child elements named
// kMoreAttributesElement, each holding the next group, in order. The readers take the attributes
// of those children as the element's own (a name given twice is theirs to refuse). Line breaks
// stay where they were, so the reader's line numbers still point into the file. Text that is not
// UTF-8 (UTF-16 with or without a byte-order mark) and tags the scan cannot follow are left as
// they are for the reader to judge.

#include <QByteArray>

namespace kelvara {

inline constexpr int kAttributesPerTag = 256;
inline constexpr char kMoreAttributesElement[] = "kelvara-more-attributes";

QByteArray splitLongStartTags(const QByteArray &utf8);

}   // namespace kelvara
