#pragma once
#include <QByteArray>
#include <QList>

namespace kvr {

// Copies of one event block that each came with a stray byte: the logger sent
// one data byte more than the length says, and the checksum covers it. The
// logger hands the same block out again until it is acknowledged, and the
// stray byte seldom sits in the same place twice, so the block is the one
// reading that every copy gives with one of its bytes taken out.
class LateBlockCopies {
public:
    // A late copy as the link returns it: the length L, L + 1 data bytes and
    // the checksum. A copy of another length than the ones before starts
    // afresh (the logger's block grew or shrank in between, and only the last
    // one handed out is acknowledged). A copy that is not whole is not taken.
    void add(const QByteArray &reply);
    int count() const { return int(m_copies.size()); }

    // The block without its stray byte (the length, the L data bytes and the
    // checksum over them) when the copies leave exactly one reading; false
    // when they leave more than one, or none.
    [[nodiscard]] bool resolve(QByteArray &block) const;

private:
    QList<QByteArray> m_copies; // the L + 1 data bytes of each
    int m_length = -1;
};

} // namespace kvr
