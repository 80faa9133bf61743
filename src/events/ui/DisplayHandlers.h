#pragma once
#include <QObject>

namespace kvr {

class AppSettings;
class TMainForm;

// File > Preferences: the list colours and the display font.
class DisplayHandlers : public QObject {
    Q_OBJECT
public:
    DisplayHandlers(TMainForm &form, AppSettings &settings);

    void ColorsMenuItemClick();
    void FontMenuItemClick();

    static constexpr int MinFontSize = 6;
    static constexpr int MaxFontSize = 12;

private:
    TMainForm &m_form;
    AppSettings &m_settings;
};

} // namespace kvr
