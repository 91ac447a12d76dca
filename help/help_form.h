#pragma once

#include <QWidget>

class QTextBrowser;

// `THelpForm`: the help window. It is never shown on its own: the main window borrows
// `HelpPanel` and shows it over its main page while the "About" tab is active.
class THelpForm : public QWidget {
public:
    explicit THelpForm(QWidget* parent = nullptr);

    // Parented to whichever window shows it; it goes with that window.
    QWidget* HelpPanel = nullptr;
    // Read-only; its text can be selected and copied, and it follows the panel's size.
    QTextBrowser* RichEdit = nullptr;
};
