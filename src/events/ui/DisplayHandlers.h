/*
 * Edits the list appearance through modal dialogs. The object owns none of what it is given, so
 * the state, view and settings behind its references must outlive it.
 */
#pragma once
#include <QObject>

class QWidget;

namespace kvr {

struct AppState;
class AppSettings;
class MainView;

// File > Preferences: the list colours and the display font.
class DisplayHandlers : public QObject {
    Q_OBJECT
public:
    DisplayHandlers(AppState &state, MainView &view, QWidget *dialogParent, AppSettings &settings);

    void ColorsMenuItemClick();
    void FontMenuItemClick();

    static constexpr int MinFontSize = 6;
    static constexpr int MaxFontSize = 12;

private:
    AppState &m_state;
    MainView &m_view;
    QWidget *m_dialogParent;
    AppSettings &m_settings;
};

} // namespace kvr
