#pragma once

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QTimer>
#include <QWidget>
#include <functional>
#include <gtest/gtest.h>

namespace uitest {

// Runs `user` on the modal window that the next call opens, as soon as its event loop runs;
// a window the user left open is closed so that a failing test cannot hang.
template <typename Window>
void WhenModal(std::function<void(Window&)> user) {
    QTimer::singleShot(0, [user] {
        auto* window = dynamic_cast<Window*>(QApplication::activeModalWidget());
        if (!window) {
            ADD_FAILURE() << "no modal window of the expected kind";
            if (QWidget* other = QApplication::activeModalWidget())
                other->close();
            return;
        }
        user(*window);
        if (window->isVisible())
            window->close();
    });
}

// Runs `user` on the next modal window of the kind, once it has opened; a window opened after
// another one closes needs more than the next turn of the event loop.
template <typename Window>
void WhenModalAppears(std::function<void(Window&)> user, int attempts = 200) {
    QTimer::singleShot(5, [user, attempts] {
        auto* window = dynamic_cast<Window*>(QApplication::activeModalWidget());
        if (!window && attempts > 0)
            return WhenModalAppears<Window>(user, attempts - 1);
        if (!window) {
            ADD_FAILURE() << "no modal window of the expected kind";
            return;
        }
        user(*window);
        if (window->isVisible())
            window->close();
    });
}

// Answers the question about the request list's unsaved changes, which opens next, with
// `answer` (Save, Discard or Cancel).
inline void AnswerSaveQuestion(QMessageBox::StandardButton answer) {
    WhenModal<QMessageBox>([answer](QMessageBox& box) {
        EXPECT_EQ(box.text(), "The request list has changes that are not saved. Save them?");
        box.button(answer)->click();
    });
}

} // namespace uitest
