#pragma once
#include <QString>

namespace kvr {

// Watches the main window's keys for the two hidden maintenance words, typed
// with Shift, Ctrl and Alt all held down. Letters are compared with the
// virtual key codes of the keys, which are the capital letters' codes.
class TriggerWordMatcher {
public:
    static QString defaultGetEventsWord();   // 9 capital letters
    static QString defaultClearBufferWord(); // 11 capital letters

    struct Result {
        bool getEvents = false;   // the get-events word was just completed
        bool clearBuffer = false; // the clear-buffer word was just completed
    };

    explicit TriggerWordMatcher(QString getEventsWord = defaultGetEventsWord(),
                                QString clearBufferWord = defaultClearBufferWord());

    // One key press. Any key without all three modifiers resets both words.
    Result feed(int keyCode, bool shift, bool ctrl, bool alt);

    int getEventsPosition() const { return m_getEventsPos; }
    int clearBufferPosition() const { return m_clearBufferPos; }

private:
    // Advances one word; true when it is complete (its position is then 0).
    static bool advance(const QString &word, int &position, int keyCode);

    QString m_getEventsWord;
    QString m_clearBufferWord;
    int m_getEventsPos = 0;
    int m_clearBufferPos = 0;
};

} // namespace kvr
