#pragma once

#include "tests/ui/modal.h"

#include <QAbstractButton>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <gtest/gtest.h>

namespace uitest {

// Lets the layouts take in what was shown or hidden; a note that wraps takes its height once it
// has its width, a pass later.
inline void SettleLayouts() {
    for (int pass = 0; pass < 4; ++pass)
        QApplication::processEvents();
}

// The note under `field`, named after it.
inline QLabel* NoteOf(const QWidget& field) {
    return field.window()->findChild<QLabel*>(field.objectName() + QStringLiteral("Note"));
}

inline QRect InWindow(const QWidget& widget) {
    return {widget.mapTo(widget.window(), QPoint(0, 0)), widget.size()};
}

inline bool IsControl(const QWidget& widget) {
    return qobject_cast<const QLineEdit*>(&widget) || qobject_cast<const QComboBox*>(&widget) ||
           qobject_cast<const QAbstractButton*>(&widget) ||
           qobject_cast<const QAbstractSpinBox*>(&widget) ||
           qobject_cast<const QPlainTextEdit*>(&widget) || qobject_cast<const QLabel*>(&widget);
}

// The note of `field` says `text`, in the row under the field from its left edge, and covers no
// other control of the window.
inline void ExpectNoteUnder(const QWidget& field, const QString& text) {
    SCOPED_TRACE(field.objectName().toStdString());
    const QLabel* note = NoteOf(field);
    ASSERT_NE(note, nullptr);
    ASSERT_TRUE(note->isVisible());
    EXPECT_EQ(note->text(), text);
    const QRect noteRect = InWindow(*note);
    const QRect fieldRect = InWindow(field);
    EXPECT_GT(noteRect.top(), fieldRect.bottom());
    EXPECT_EQ(noteRect.left(), fieldRect.left());
    // The whole text fits: a wrapped note is as tall as its lines.
    EXPECT_GE(note->height(), note->heightForWidth(note->width()));
    for (const QWidget* other : field.window()->findChildren<QWidget*>()) {
        if (other == note || !other->isVisible() || !IsControl(*other) ||
            other->isAncestorOf(note) || note->isAncestorOf(other))
            continue;
        EXPECT_FALSE(noteRect.intersects(InWindow(*other)))
            << "covers " << other->objectName().toStdString() << " "
            << other->metaObject()->className();
    }
}

// Clicks the "..." button beside `edit`, choosing `path` in the file dialog it opens.
inline void BrowseTo(QLineEdit& edit, const QString& path) {
    auto* browse = edit.parentWidget()->findChild<QPushButton*>("BrowseBtn");
    ASSERT_NE(browse, nullptr);
    EXPECT_EQ(browse->text(), "...");
    WhenModal<QFileDialog>([path](QFileDialog& dialog) {
        dialog.selectFile(path);
        static_cast<QDialog&>(dialog).accept();
    });
    browse->click();
}

} // namespace uitest
