#pragma once
#include "common/MainView.h"

#include <array>

namespace kvr::test {

// The window's commands as plain state: what a handler enabled, checked and
// captioned, and how often it asked for the list's look.
class FakeMainView : public MainView {
public:
    FakeMainView() { enabled.fill(true); }

    bool commandEnabled(MainCommand command) const override { return enabled[index(command)]; }
    void setCommandEnabled(MainCommand command, bool on) override { enabled[index(command)] = on; }
    bool commandChecked(MainCommand command) const override { return checked[index(command)]; }
    void setCommandChecked(MainCommand command, bool on) override { checked[index(command)] = on; }
    void setCommandText(MainCommand command, const QString &text) override { texts[index(command)] = text; }
    void applyListAppearance() override { ++appearanceApplied; }

    static size_t index(MainCommand command) { return static_cast<size_t>(command); }

    std::array<bool, MainCommandCount> enabled{};
    std::array<bool, MainCommandCount> checked{};
    std::array<QString, MainCommandCount> texts{};
    int appearanceApplied = 0;
};

} // namespace kvr::test
