#include "events/ui/DisplayHandlers.h"

#include "app/AppSettings.h"
#include "app/AppState.h"
#include "app/MainView.h"
#include "app/ui/DialogPlacement.h"
#include "events/ui/TColorSelectorForm.h"

#include <QFontDialog>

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
    s.DateTimeInColour = dialog.dateTimeInColour();
    s.Colours = dialog.colours();
    m_view.applyListAppearance();
    m_settings.writeColours();
}

void DisplayHandlers::FontMenuItemClick()
{
    AppState &s = m_state;
    QFontDialog dialog(s.DisplayFont, m_dialogParent);
    dialog.setOption(QFontDialog::ScalableFonts, false);
    dialog.setOption(QFontDialog::DontUseNativeDialog, true);
    centreOverOwner(&dialog, m_dialogParent);
    if (dialog.exec() != QDialog::Accepted)
        return;
    QFont font = dialog.selectedFont();
    // The list is laid out for 6 to 12 points; the dialog offers every size,
    // so a size outside is brought to the nearest one.
    const int points = font.pointSize() > 0 ? font.pointSize() : 8;
    font.setPointSize(qBound(MinFontSize, points, MaxFontSize));
    // Only bold and italic are kept.
    const int style = AppSettings::fontStyleNumber(font);
    QFont kept(font.family(), font.pointSize());
    AppSettings::applyFontStyle(kept, style);
    s.DisplayFont = kept;
    m_view.applyListAppearance();
    m_settings.writeDisplayFont();
}

} // namespace kvr
