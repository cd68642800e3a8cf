// Unit_about: the About window: the program's title and version, what the program is where its
// maker's contact data would stand, a note on how to reach whoever gave it, and the disclaimer.
// The same in both editions.
#pragma once

#include <QDialog>

class QKeyEvent;
class QLabel;
class QPushButton;

class Tfrm_about : public QDialog {
    Q_OBJECT

public:
    explicit Tfrm_about(QWidget* parent = nullptr);

    QLabel* Label1;
    QLabel* Label2;
    QLabel* Label3;
    QLabel* Label4;
    QLabel* Label5;
    QPushButton* BitBtn1;

    // Shown, the window takes the keyboard (see Unit_about.cpp).
    void setVisible(bool visible) override;

protected:
    void keyPressEvent(QKeyEvent* event) override { FormKeyDown(event); }

private:
    void FormKeyDown(QKeyEvent* event);
};
