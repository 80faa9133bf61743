#pragma once
#include <QByteArrayView>
#include <QString>

#include <cstdint>

namespace kvr {

class MessageService;
struct SiteData;

// The controllers' answers to a change the logger passed on to them (a user,
// command 17; a controller slot, 22; an upload 'q'; a reprogramming 'r'):
// three bytes per controller, the first being its status, 0 for success. A
// failed controller is not a communication error: the transaction worked,
// the controller did not take the change.
class ControllerErrorReport {
public:
    static constexpr int AllSlots = 8;
    static constexpr int EntrySize = 3;
    static constexpr int AllSlotsReplySize = AllSlots * EntrySize; // 24

    static inline const QString Title = QStringLiteral("Calvex Event Logger Error");

    // The words that follow a controller's name for a non-zero status.
    static QString statusText(uint8_t status);

    // The report for slot `index` (0..7, one entry in `reply`) or for all
    // eight slots (index 8, 24 bytes): one line per failed controller, lines
    // joined by ",\r". Empty when every controller succeeded.
    static QString build(const SiteData &site, int index, QByteArrayView reply);
};

// Shows the report, if there is one, in a warning box; true when a box was
// shown.
bool ReportControllerErrors(MessageService &messages, const SiteData &site, int index, QByteArrayView reply);

} // namespace kvr
