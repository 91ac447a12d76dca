#pragma once

#include <QDialog>
#include <QString>
#include <functional>
#include <optional>

class QDialogButtonBox;
class QLabel;
class QLineEdit;

// "Write value": the value field of one cell, its range beside it, and what the last attempt
// gave. The dialog stays open on a refusal or a failed write, so the value can be corrected.
class TCellWriteDialog : public QDialog {
public:
    // Writes the typed text; the text to show when nothing was written, nothing once written.
    using Write = std::function<std::optional<QString>(const QString& text)>;

    // `subject` names the cell ("DWord, %MW101"); the field starts with `text`.
    TCellWriteDialog(const QString& subject, const QString& range, const QString& text, Write write,
                     QWidget* parent = nullptr);

    QLineEdit* ValueEdit = nullptr;
    QLabel* RangeLabel = nullptr;
    QLabel* OutcomeLabel = nullptr;
    QDialogButtonBox* Buttons = nullptr;

private:
    void WriteValue();

    Write write_;
};
