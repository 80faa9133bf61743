#pragma once
#include <QDialog>

#include <array>
#include <cstdint>

class QCheckBox;
class QListWidget;
class QFrame;

namespace kvr {

// "Display Colors": the list's background and text colours and the colours
// of the event classes, picked from 64 swatches. Works on a copy; the
// caller takes the values back on OK.
class TColorSelectorForm : public QDialog {
    Q_OBJECT
public:
    static constexpr int SwatchCount = 64;
    static const std::array<uint32_t, SwatchCount> SwatchColours; // 0x00BBGGRR, row by row

    explicit TColorSelectorForm(QWidget *parent = nullptr);

    void setValues(bool dateTimeInColour, const std::array<uint32_t, 8> &colours);
    bool dateTimeInColour() const;
    const std::array<uint32_t, 8> &colours() const { return m_colours; }

    // Test and keyboard access to what a click does.
    void selectItem(int item); // -1 = none; 0..6 = the dialog's items
    void clickSwatch(int swatch);
    bool swatchMarked(int swatch) const;
    bool swatchFramed(int swatch) const { return m_framed == swatch; }
    QListWidget *itemList() const { return ColorList; }

protected:
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void markSwatchesFor(int item);
    void paintItemList();

    QListWidget *ColorList = nullptr;
    QCheckBox *DateTimeInColourCheckBox = nullptr;
    std::array<QFrame *, SwatchCount> m_swatches{};
    std::array<uint32_t, 8> m_colours{};
    int m_framed = -1;
    QWidget *m_swatchArea = nullptr;
};

} // namespace kvr
