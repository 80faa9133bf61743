/*
 * Runs the two modal dialogs that change how the lists look. Each handler fills its dialog from
 * AppState, centres it over the owner and, only when it is accepted, copies the result into
 * AppState, has the view apply it and writes the settings. A cancelled dialog returns early and
 * leaves all three untouched.
 */
#include "events/ui/DisplayHandlers.h"

#include "common/AppSettings.h"
#include "common/AppState.h"
#include "common/MainView.h"
#include "common/ui/DialogPlacement.h"
#include "common/ui/FontChoiceDialog.h"
#include "events/ui/TColorSelectorForm.h"

namespace kvr {

DisplayHandlers::DisplayHandlers(AppState &state, MainView &view, QWidget *dialogParent,
                                 AppSettings &settings)
    : m_state(state), m_view(view), m_dialogParent(dialogParent), m_settings(settings)
{
}

void DisplayHandlers::ColorsMenuItemClick()
{
    AppState &s = m_state;
    TColorSelectorForm dialog(m_dialogParent);
    dialog.setValues(s.DateTimeInColour, s.Colours);
    centreOverOwner(&dialog, m_dialogParent);
    if (dialog.exec() != QDialog::Accepted)
        return;
    // Neither call below is handed the new values, so AppState has to hold them before the view
    // and the settings are told.
    s.DateTimeInColour = dialog.dateTimeInColour();
    s.Colours = dialog.colours();
    m_view.applyListAppearance();
    m_settings.writeColours();
}

void DisplayHandlers::FontMenuItemClick()
{
    AppState &s = m_state;
    // The lists are laid out for 6 to 12 points; the dialog offers no other
    // size and only the fonts installed here.
    FontChoiceDialog dialog(MinFontSize, MaxFontSize, m_dialogParent);
    dialog.setSelectedFont(s.DisplayFont);
    centreOverOwner(&dialog, m_dialogParent);
    if (dialog.exec() != QDialog::Accepted)
        return;
    const QFont chosen = dialog.selectedFont();
    // Only bold and italic are kept.
    QFont kept(chosen.family(), chosen.pointSize());
    // kept starts as a fresh QFont, so the style number is the only other thing carried over from
    // the chosen font.
    AppSettings::applyFontStyle(kept, AppSettings::fontStyleNumber(chosen));
    s.DisplayFont = kept;
    m_view.applyListAppearance();
    m_settings.writeDisplayFont();
}

} // namespace kvr
