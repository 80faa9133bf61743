#include "events/ui/DisplayHandlers.h"

#include "app/AppSettings.h"
#include "app/AppState.h"
#include "app/ui/DialogPlacement.h"
#include "app/ui/TMainForm.h"
#include "events/ui/TColorSelectorForm.h"

#include <QFontDialog>

namespace kvr {

DisplayHandlers::DisplayHandlers(TMainForm &form, AppSettings &settings)
    : QObject(&form), form_(form), settings_(settings)
{
}

void DisplayHandlers::ColorsMenuItemClick()
{
    AppState &s = form_.context().state;
    TColorSelectorForm dialog(&form_);
    dialog.setValues(s.DateTimeInColour, s.Colours);
    centreOverOwner(&dialog, &form_);
    if (dialog.exec() != QDialog::Accepted)
        return;
    s.DateTimeInColour = dialog.dateTimeInColour();
    s.Colours = dialog.colours();
    form_.applyListAppearance();
    settings_.writeColours();
}

void DisplayHandlers::FontMenuItemClick()
{
    AppState &s = form_.context().state;
    QFontDialog dialog(s.DisplayFont, &form_);
    dialog.setOption(QFontDialog::ScalableFonts, false);
    dialog.setOption(QFontDialog::DontUseNativeDialog, true);
    centreOverOwner(&dialog, &form_);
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
    form_.applyListAppearance();
    settings_.writeDisplayFont();
}

} // namespace kvr
