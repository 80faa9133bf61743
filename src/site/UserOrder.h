#pragma once
#include <QString>

namespace kvr {

// The users window's sort rules for two cells of one column. Each returns
// <0, 0 or >0 for "a before b", "no order", "a after b" in the order asked
// for. Empty cells go last in both directions.
class UserOrder {
public:
    // Slot numbers: a - b, reversed when descending.
    static int compareSlots(int a, int b, bool descending);
    // Code texts: shorter first, then character by character with "*" just
    // after "9" and "#" just after "*".
    static int compareCodes(const QString &a, const QString &b, bool descending);
    // Names and door cells: without regard to case, by the user's locale.
    static int compareTexts(const QString &a, const QString &b, bool descending);

    // The rank of one code character: digits 0-9, then * (10), then # (11).
    static int codeRank(QChar c);
};

} // namespace kvr
