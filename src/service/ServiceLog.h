#pragma once
#include <QString>

#include <functional>

namespace kvr {

// The collector's log: one line per message on the standard error, led by
// the syslog priority in angle brackets ("<4>..."), which the journal of
// systemd takes as the line's priority. Tests put a sink of their own in.
class ServiceLog {
public:
    enum Priority { Error = 3, Warning = 4, Notice = 5, Info = 6, Debug = 7 };

    static void write(Priority priority, const QString &text);
    static void error(const QString &text) { write(Error, text); }
    static void warning(const QString &text) { write(Warning, text); }
    static void notice(const QString &text) { write(Notice, text); }
    static void info(const QString &text) { write(Info, text); }

    // One line: the line breaks of a message box's text become spaces.
    static QString line(Priority priority, const QString &text);

    using Sink = std::function<void(Priority, const QString &)>;
    // Replaces the standard error; an empty sink puts it back.
    static void setSink(Sink sink);
};

} // namespace kvr
