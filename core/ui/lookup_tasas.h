// "Tasas Vigentes": the tax rates in force in the current month.
#pragma once

#include <QDialog>
#include <QLabel>
#include <array>

class QPushButton;

class FrmConsTasas : public QDialog {
    Q_OBJECT
public:
    explicit FrmConsTasas(QWidget* parent = nullptr);

    // The cells of the table, lblTasas(0) to lblTasas(15).
    QLabel* lblTasas(int index) const { return lblTasas_[static_cast<size_t>(index)]; }
    QPushButton* Command1() const { return command1_; }

    // The rate text as the table shows it: the rate times 100 and "%"
    // ("0.18" gives "18%"); empty for a blank rate.
    static QString percentText(const QString& rate);
    // False when the load was given up (its database error told, the
    // period and the rates as they were): the window is not to be shown.
    bool loaded() const { return loaded_; }

public slots:
    void Command1_Click();

private:
    void Form_Load();

    std::array<QLabel*, 16> lblTasas_{};
    QPushButton* command1_ = nullptr;
    bool loaded_ = false;
};
