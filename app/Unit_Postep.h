// Unit_Postep: the progress window of a long batch. It shows which file of how many is being
// converted, its name, how much of it is done, and a button that stops the batch between two
// blocks of the file. The main window shows it once a batch has run for a moment.
#pragma once

#include <QDialog>
#include <cstdint>

class QLabel;
class QProgressBar;
class QPushButton;

class Tfrm_Postep : public QDialog {
    Q_OBJECT

public:
    explicit Tfrm_Postep(QWidget* parent = nullptr);

    // File `index` (from 0) of `count` begins: its name, and its size in bytes for the bar.
    void ShowFile(std::size_t index, std::size_t count, const QString& name, std::uint64_t bytes);
    // `done` bytes of the current file are read.
    void ShowDone(std::uint64_t done);
    // Ready for the next batch: nothing asked, the button pressable.
    void Reset();

    // The user has pressed "Przerwij", or Escape, or the close box.
    bool StopAsked() const { return stopAsked_; }

    QLabel* lbl_1;  // "Plik 2 z 5"
    QLabel* lbl_2;  // the file's name
    QProgressBar* pgb_1;
    QPushButton* btn_Przerwij;

public slots:
    // Escape and the close box stop the batch, as the button does; the window stays until the
    // batch has stopped.
    void reject() override { AskStop(); }

private:
    void AskStop();

    bool stopAsked_ = false;
    std::uint64_t bytes_ = 0;
};
