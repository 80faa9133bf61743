#pragma once
#include <QDialog>

class QLabel;
class QProgressBar;
class QPushButton;

namespace kvr {

// The splash while a search runs: "Searching for Events", how many files
// are read of how many, and a button to stop.
class TSearchingForm : public QDialog {
    Q_OBJECT
public:
    explicit TSearchingForm(QWidget *parent = nullptr);

    void setProgress(int filesDone, int filesTotal);
    bool cancelled() const { return m_cancelled; }

    QLabel *TitleLabel = nullptr;
    QLabel *ProgressLabel = nullptr;
    QProgressBar *ProgressBar = nullptr;
    QPushButton *CancelButton = nullptr;

protected:
    void reject() override;

private:
    bool m_cancelled = false;
};

} // namespace kvr
