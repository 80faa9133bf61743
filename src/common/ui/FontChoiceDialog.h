#pragma once
#include <QDialog>
#include <QFont>

class QCheckBox;
class QLabel;
class QListWidget;

namespace kvr {

// A font dialog that offers only the fonts installed on this system and only
// the sizes a list can be laid out in (6 to 12 points for the event lists,
// 6 to 24 for printing). Qt's own dialog takes any size typed in, so the
// limit could only be applied after OK, behind the operator's back.
class FontChoiceDialog : public QDialog {
    Q_OBJECT
public:
    FontChoiceDialog(int minSize, int maxSize, QWidget *parent = nullptr);

    // Selects the font's family (or, for a family not installed, the one the
    // system draws it with), its style and effects, and the nearest offered size.
    void setSelectedFont(const QFont &font);
    // The choice, with the effects ticked (callers keep what they store).
    QFont selectedFont() const;

    QStringList offeredFamilies() const;
    QList<int> offeredSizes() const;

    // Test and keyboard access to what the lists do.
    bool selectFamily(const QString &family);
    bool selectSize(int points);
    void setBold(bool on);
    void setItalic(bool on);
    void setUnderline(bool on);

private:
    void fillSizes(int keep);
    void updateSample();

    int m_minSize;
    int m_maxSize;
    QListWidget *FontList = nullptr;
    QListWidget *StyleList = nullptr;
    QListWidget *SizeList = nullptr;
    QCheckBox *StrikeoutCheckBox = nullptr;
    QCheckBox *UnderlineCheckBox = nullptr;
    QLabel *SampleLabel = nullptr;
};

} // namespace kvr
