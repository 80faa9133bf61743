#pragma once
#include <QStringList>
#include <QWidget>

#include <array>
#include <functional>

namespace kvr {

// The main window's four-panel status bar. Panel 0 stretches (the window's
// StatusBarResize rule); panels 1 to 3 are owner-drawn through drawPanel.
class PanelStatusBar : public QWidget {
    Q_OBJECT
public:
    static constexpr int PanelCount = 4;
    explicit PanelStatusBar(QWidget *parent = nullptr);

    QString panelText(int panel) const { return m_texts.at(panel); }
    void setPanelText(int panel, const QString &text);
    int panelWidth(int panel) const { return m_widths.at(size_t(panel)); }
    void setPanelWidth(int panel, int width);
    QRect panelRect(int panel) const;
    // Panel 0 gets what panels 1..3 leave, never less than 0.
    void statusBarResize();

    // Owner drawing of panels 1..3; panel 0 is drawn as plain text.
    std::function<void(QPainter &, int panel, const QRect &)> drawPanel;

    QSize sizeHint() const override;

Q_SIGNALS:
    void doubleClicked(QPoint pos);                         // status-bar coordinates
    void mouseReleased(Qt::MouseButton button, QPoint pos); // status-bar coordinates

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    QStringList m_texts;
    std::array<int, PanelCount> m_widths{870, 80, 60, 18};
};

} // namespace kvr
