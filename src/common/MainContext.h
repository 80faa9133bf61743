#pragma once

namespace kvr {

struct AppState;
struct SiteData;
class MessageService;
class FileDialogs;
class Clock;

// The services the main window and the subsystems share: the two global
// records and the seams to the world.
struct MainContext {
    AppState &state;
    SiteData &site;
    MessageService &messages;
    FileDialogs &fileDialogs;
    Clock &clock;
};

} // namespace kvr
