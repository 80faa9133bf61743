#include "events/ui/DisplayHandlers.h"

#include "app/AppSettings.h"
#include "app/AppState.h"
#include "app/ui/DialogPlacement.h"
#include "app/ui/TMainForm.h"
#include "events/ui/FontChoiceDialog.h"
#include "events/ui/TColorSelectorForm.h"

namespace kvr {

DisplayHandlers::DisplayHandlers(TMainForm &form, AppSettings &settings)
    : QObject(&form), m_form(form), m_settings(settings)
{
}

void DisplayHandlers::ColorsMenuItemClick()
{
    AppState &s = m_form.context().state;
    TColorSelectorForm dialog(&m_form);
    dialog.setValues(s.DateTimeInColour, s.Colours);
    centreOverOwner(&dialog, &m_form);
    if (dialog.exec() != QDialog::Accepted)
        return;
    s.DateTimeInColour = dialog.dateTimeInColour();
    s.Colours = dialog.colours();
    m_form.applyListAppearance();
    m_settings.writeColours();
}

void DisplayHandlers::FontMenuItemClick()
{
    AppState &s = m_form.context().state;
    // The lists are laid out for 6 to 12 points; the dialog offers no other
    // size and only the fonts installed here.
    FontChoiceDialog dialog(MinFontSize, MaxFontSize, &m_form);
    dialog.setSelectedFont(s.DisplayFont);
    centreOverOwner(&dialog, &m_form);
    if (dialog.exec() != QDialog::Accepted)
        return;
    const QFont chosen = dialog.selectedFont();
    // Only bold and italic are kept.
    QFont kept(chosen.family(), chosen.pointSize());
    AppSettings::applyFontStyle(kept, AppSettings::fontStyleNumber(chosen));
    s.DisplayFont = kept;
    m_form.applyListAppearance();
    m_settings.writeDisplayFont();
}

} // namespace kvr
