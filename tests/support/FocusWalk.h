#pragma once
// Walks a window's focus chain from the keyboard, as an operator without a
// mouse does: Tab forward, Shift+Tab (Backtab with Shift held, as the window
// system sends it) back, until the walk comes round to where it began.
#include <QApplication>
#include <QList>
#include <QTest>
#include <QWidget>

#include <string>

namespace kvr::test {

inline QList<QWidget *> focusWalk(QWidget *start, bool forward, int most = 120)
{
    QList<QWidget *> seen;
    for (int i = 0; i < most; ++i) {
        QWidget *from = QApplication::focusWidget();
        if (!from)
            break;
        if (forward)
            QTest::keyClick(from, Qt::Key_Tab);
        else
            QTest::keyClick(from, Qt::Key_Backtab, Qt::ShiftModifier);
        // A date edit takes Tab from one of its sections to the next before
        // it lets the focus go.
        QWidget *now = QApplication::focusWidget();
        if (!now || (now == start && now != from))
            break;
        if (now != from)
            seen << now;
    }
    return seen;
}

// The stops of a walk that show no focus: a scroll area holding the form
// takes a stop of its own unless told not to.
inline std::string silentStops(const QList<QWidget *> &walk)
{
    std::string out;
    for (QWidget *w : walk)
        if (w->inherits("QAbstractScrollArea") && !w->inherits("QAbstractItemView") &&
            !w->inherits("QPlainTextEdit") && !w->inherits("QTextEdit"))
            out += std::string(out.empty() ? "" : ", ") + w->metaObject()->className();
    return out;
}

} // namespace kvr::test
