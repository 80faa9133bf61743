#include "events/ui/DisplayHandlers.h"

#include "app/AppSettings.h"
#include "app/AppState.h"
#include "app/ui/DialogPlacement.h"
#include "app/ui/TMainForm.h"
#include "events/ui/TColorSelectorForm.h"

#include <QFontDialog>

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
    QFontDialog dialog(s.DisplayFont, &m_form);
    dialog.setOption(QFontDialog::ScalableFonts, false);
    dialog.setOption(QFontDialog::DontUseNativeDialog, true);
    centreOverOwner(&dialog, &m_form);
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
    m_form.applyListAppearance();
    m_settings.writeDisplayFont();
}

} // namespace kvr
