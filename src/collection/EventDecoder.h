#pragma once
#include "events/EventStruct.h"
#include "site/SiteData.h"

#include <QString>

#include <cstdint>

namespace kvr {

// What the decoder needs from the rest of the program to keep the site data
// in step with the keypads: single-slot fetches from the logger and the save
// of the data file. The main window puts the real transfers behind it.
class SiteSync {
public:
    virtual ~SiteSync() = default;
    // Command 'A': always takes the slot's output modes and name stamp; the
    // name and the code only when asked. Reports its own failures.
    virtual void fetchLoggerUser(int slot, bool takeName, bool takeCode) = 0;
    // Command 'J': refreshes one controller record; true when it arrived.
    // Silent on failure.
    virtual bool fetchLoggerController(int slot) = 0;
    virtual void saveSiteData() = 0;
};

// Turns the logger's 10-byte raw event records into EventStructs. Decoding
// also learns from the events: users' door modes, keypad-programmed codes and
// settings, code wipes, and controllers the program has not met yet.
class EventDecoder {
public:
    EventDecoder(SiteData &site, SiteSync &sync);

    // Fills out from raw (exactly 10 bytes). True when the event is valid and
    // is to be logged; false drops the record.
    bool DecodeEvent(const uint8_t raw[10], EventStruct &out);

    // The name user (0..799) had at the logger time stamp; falls back to
    // "User #" and the three-digit number.
    QString UserNameAt(int user, uint32_t stamp) const;

    static QString userNumberText(int user);

private:
    bool decodeSingleCodeAccess(const uint8_t *raw, EventStruct &out);
    bool decodeTwoCodeAccess(const uint8_t *raw, EventStruct &out);
    bool decodeKeypadCodeChange(const uint8_t *raw, EventStruct &out, bool &refreshController);
    bool decodeInvalidCode(const uint8_t *raw, EventStruct &out);
    bool decodeSettingChange(const uint8_t *raw, EventStruct &out);
    bool decodeStatus(const uint8_t *raw, EventStruct &out);

    bool doorName(const EventStruct &event, QString &name) const;
    QString bothDoorNames(int controller) const;
    void clearOutputModes(int controller);

    SiteData &m_site;
    SiteSync &m_sync;
};

} // namespace kvr
