// DecodeEvent on any records: the input is cut into 10-byte records that are
// decoded in turn against one small site.
#include "FuzzSite.h"

#include "events/EventKinds.h"

#include <cstddef>
#include <cstdint>

using namespace kvr;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    auto site = fuzz::makeFuzzSite();
    fuzz::FuzzSiteSync sync(*site);
    EventDecoder decoder(*site, sync);
    for (size_t at = 0; at + 10 <= size; at += 10) {
        EventStruct event;
        if (decoder.DecodeEvent(data + at, event)) {
            // A logged event always has a kind and an event text, and one
            // that names a door belongs to a real controller.
            if (event.Kind == 0 || event.EventText.isEmpty())
                __builtin_trap();
            if (event.Kind < LoggerEventKind && event.Controller >= ControllerCount)
                __builtin_trap();
            (void)colourClassOfKind(event.Kind);
        }
        (void)decoder.UserNameAt(int(data[at] % 100) * 10 + data[at + 1] % 10, uint32_t(data[at + 2]) << 8);
    }
    return 0;
}
