#pragma once

#include <QString>
#include <QWidget>

class QLineEdit;
class QPushButton;

// The path of a PEM file (a certificate, a key) and its "..." button, which picks the file in a
// file dialog opening at the path typed. A path picked goes into the entry as if typed: it can
// be undone, and the entry tells it by textEdited as well as textChanged.
class TPemFileField : public QWidget {
public:
    // `title`: the file dialog's, what the file is ("CA file").
    TPemFileField(QString title, QWidget* parent);

    QLineEdit* Edit = nullptr;
    QPushButton* BrowseBtn = nullptr;

private:
    void Browse();

    QString title_;
};
